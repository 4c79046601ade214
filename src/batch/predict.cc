// SPDX-License-Identifier: MIT
#include "batch/predict.h"

#include "batch/intervals.h"

#include <unistd.h>

#include <cmath>

#include "batch/number_format.h"
#include "engine/formula.h"

namespace velto::batch {

// Evaluates a fitted formula at the rows of a file and writes one CSV line for each.
// WritePredictions first decides which file column feeds each independent column, then writes the
// header line, and last hands the reader a sink that turns each block into lines during Read.
// Labels and reasons pass through CsvField, while numbers are written as Shortest gives them.
// Values move between two numberings, the file's columns (from) and the data's columns (in_order).
std::string CsvField(const std::string& s) {
  const bool quote = s.find_first_of(",\"\r\n") != std::string::npos ||
                     (!s.empty() && (s.front() == ' ' || s.back() == ' '));
  if (!quote) return s;
  std::string out = "\"";
  for (const char c : s) {
    out.push_back(c);
    // The text a"b comes out as "a""b".
    if (c == '"') out.push_back('"');
  }
  out.push_back('"');
  return out;
}

// The file is opened and its columns are matched before the first byte goes to out, so a refusal
// at those steps leaves the output empty.
bool WritePredictions(std::FILE* out, const std::string& path, const DataSet& data,
                      const FitReport& report, const std::vector<int>& in_order, double level,
                      Progress* progress, std::string* error) {
  DataReader reader;
  reader.set_precision(report.precision);
  reader.set_every_row(true);
  if (!reader.Open(path, error)) return false;
  const size_t nx = in_order.size();
  // Column j of the file for the independent column in_order[j].
  std::vector<int> from(nx);
  for (size_t j = 0; j < nx; ++j) from[j] = static_cast<int>(j) + 1;
  if (reader.named()) {
    std::vector<int> by_name(nx, 0);
    bool all = true;
    for (size_t j = 0; j < nx && all; ++j) {
      const std::string& want = data.names[static_cast<size_t>(in_order[j])];
      // An empty wanted name matches nothing and so ends the match by name; when a header repeats
      // a name, the last such column wins.
      for (int c = 1; c <= reader.columns() && !want.empty(); ++c)
        if (reader.names()[static_cast<size_t>(c)] == want) by_name[j] = c;
      all = by_name[j] != 0;
    }
    // Names count only when every one is found; otherwise all columns stay matched by position.
    // With P and T wanted and a header of T,P, from becomes 2,1.
    if (all) from = by_name;
  }
  bool fits = true;
  // Extra columns are accepted; only a needed column beyond the last is refused, such as the third
  // of a file with two.
  for (const int c : from) fits = fits && c <= reader.columns();
  if (!fits) {
    *error = reader.display_name() + ": " + std::to_string(reader.columns()) +
             (reader.columns() == 1 ? " column" : " columns") + " where the model has " +
             std::to_string(nx) + " independent ones";
    return false;
  }
  std::string line;
  for (size_t j = 0; j < nx; ++j) line += CsvField(data.Label(in_order[j])) + ",";
  const bool transformed = report.transform != engine::Transform::kNone;
  line += CsvField(data.Label(report.data_y_column)) + ",";
  if (transformed) line += CsvField(data.Label(report.y_column)) + ",";
  line += "se,confidence_low,confidence_high,prediction_low,prediction_high,reason\n";
  // Fitted value, se and four limits make 6, and the transformed fitted value makes 7; this must
  // agree with the header line above.
  const size_t empty = transformed ? 7 : 6;  // the fields after the x values
  const Intervals intervals(report, level);
  std::fwrite(line.data(), 1, line.size(), out);
  // Indexed by the data's column numbers, which start at 1. It is reused from row to row: only the
  // in_order places are set, the rest stay 0.
  std::vector<double> at(static_cast<size_t>(data.columns) + 1, 0.0);
  const bool single = report.precision == Precision::kSingle;
  // The rows of a block written as they are read.
  reader.set_block_sink([&](DataSet* rows, std::string*) {
    // Starts again with each block, since p counts rows within the block; the single forward pass
    // relies on why_not being in row order.
    size_t next_bad = 0;  // the next of rows->why_not
    for (long long p = 0; p < rows->points; ++p) {
      line.clear();
      if (next_bad < rows->why_not.size() && rows->why_not[next_bad].first == p) {
        // A row that cannot be read: its place kept, the reason given.
        line.append(nx + empty, ',');
        line += CsvField(rows->why_not[next_bad++].second) + "\n";
        std::fwrite(line.data(), 1, line.size(), out);
        continue;
      }
      for (size_t j = 0; j < nx; ++j) {
        const size_t c = static_cast<size_t>(from[j]);
        const double v = single ? static_cast<double>(rows->single[c][static_cast<size_t>(p)])
                                : static_cast<double>(rows->wide.col[c][static_cast<size_t>(p)]);
        at[static_cast<size_t>(in_order[j])] = v;
        line += Shortest(v) + ",";
      }
      const Interval v = intervals.At(at);
      if (std::isfinite(v.fit)) {
        // A limit that is not finite (1/y over an interval that holds 0) is
        // an empty field.
        auto field = [](double f) { return std::isfinite(f) ? Shortest(f) : std::string(); };
        line += Shortest(v.fit) + ",";
        if (transformed) line += Shortest(v.fitted) + ",";
        line += field(v.se) + "," + field(v.confidence_low) + "," + field(v.confidence_high) +
                "," + field(v.prediction_low) + "," + field(v.prediction_high) + ",\n";
      } else {
        // The x values are already in the line with their commas, so only the fields after them
        // are left blank.
        line.append(empty, ',');
        line += "outside the formula's domain\n";
      }
      // Write errors are not tested here; WriteOutputs finds them with fflush and ferror on
      // standard output.
      std::fwrite(line.data(), 1, line.size(), out);
    }
    return true;
  });
  // No progress line where the predictions go to the same terminal.
  DataSet rows;
  return reader.Read(from, report.precision, 1, isatty(fileno(out)) ? nullptr : progress, &rows,
                     error);
}

}  // namespace velto::batch
