// SPDX-License-Identifier: MIT
// The data of velto-fit, streamed from a file, standard input or any byte
// source: any number of points, any number of columns.
//
// Two forms, told apart by the shape of the first lines, never by the value
// of one field:
// - a table: the first line splits at a tab (or else a comma) into two or
//   more fields, one at least a name (neither a number nor a missing word),
//   and the next line that is not blank splits into as many fields; or the
//   first line is one name alone and the next line that is not blank one
//   field alone. The first line names the columns (a name may be quoted, ""
//   standing for a quote inside it; a header that ends with the delimiter,
//   as some spreadsheets write it, has each row's delimiter at its end taken
//   as a line end); every later line that is not blank is
//   a row of exactly that many fields, else the file is refused at that
//   line. A field is a number, or missing: empty, or one of the words NA,
//   NaN, N/A, null and "." in any case. A row with a missing value in a
//   kept column is left out (with Missing::kRefuse the file is refused at
//   it); a kept column's field that is neither, or holds a byte outside
//   printable ASCII, is refused with its line. The columns not kept never
//   matter: their statistics are of the numbers they hold in the rows used.
// - otherwise the free format of the interactive program: every line that
//   scans as numbers (input/scan_fields.h: blanks or , : = # between them,
//   repeats n*x) is a point and every other line is passed over. The first
//   line that scans to its end gives the number of columns; a later line
//   with fewer numbers has 0.0 for the missing ones, and what stands after
//   that many numbers is not looked at. The lines passed over after the
//   first point (or before it, when they hold a digit), the lines read only
//   in part and the lines that had bytes dropped are counted (Reading).
// Lines end at CR, LF or CR LF; byte 26 ends the file; a line longer than
// kMaxLineBytes is refused with its number (line_reader.h). In a line of
// free format a tab reads as a blank and other bytes below 32 or above 126
// are dropped, as the interactive reader does.
// In single precision every value is exactly the float the interactive
// scanner gives (exponents up to 38); in extended precision the same text
// rounded once to quadruple precision (quad_number.h), exponents up to
// 99999, every finite double reading as itself. A number beyond the double
// range (1.7976931348623157E+308) is refused as out of range in extended
// precision, one beyond the single range in single precision.
// With every_row set (the rows of --predict) no row is left out or refused
// for its values: every row after the header (free format: every line that
// is not blank from the first point on) is a point, and one that cannot be
// read has NaN in its kept columns and a reason (DataSet::why_not).
#ifndef VELTO_BATCH_DATA_READER_H_
#define VELTO_BATCH_DATA_READER_H_

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "batch/byte_source.h"
#include "batch/line_reader.h"
#include "batch/progress.h"
#include "batch/response.h"
#include "engine/parallel.h"
#include "engine/quad.h"
#include "engine/table_q.h"

namespace velto::batch {

enum class Precision { kSingle, kExtended };

// What a missing value in a kept column of a table does to its row.
enum class Missing { kLeaveOut, kRefuse };

// One column over the points it holds a number at. In single precision as
// the interactive program's statistics table: running sums rounded to
// single after each addition, the average rounded to single, the standard
// deviation (divisor count - 1) from the rounded sums in double; in
// extended precision the sums of the values and of their squares exact,
// whatever the order, each rounded once to quadruple precision, and the
// average and the standard deviation from them in quadruple precision. An
// estimate that rounding makes negative gives a standard deviation of 0. A
// column that holds no number has NaN for each.
struct ColumnStats {
  engine::Quad min = 0;  // the stored values' smallest and largest
  engine::Quad max = 0;
  double mean = 0;
  double sd = 0;
};

// Line numbers of one kind: how many, and the first kLinesKept of them.
struct LineList {
  static constexpr size_t kLinesKept = 1000;
  long long count = 0;
  std::vector<long long> lines;
  void Add(long long line) {
    ++count;
    if (lines.size() < kLinesKept) lines.push_back(line);
  }
  // "17, 18, 40, 41", the first `shown` of them, then ", ..." if there are
  // more.
  std::string Text(size_t shown) const;
};

// What the reading passed over, in the order of the lines.
struct Reading {
  long long rows_read = 0;  // table rows, or free-format lines from the first point
  LineList left_out;        // table rows with a missing value in a kept column
  LineList passed_over;     // free-format lines that are not points
  LineList in_part;         // free-format points with fewer or more numbers than columns
  LineList bytes_dropped;   // free-format lines with bytes outside printable ASCII
  LineList beyond_single;   // of the lines passed over in single precision, those
                            // that are points in extended precision
  LineList undefined;       // rows left out where the transform of y is not defined
  LineList zero_weight;     // rows left out for a weight of 0
  std::string transformed;  // the transformed y as the report names it ("log(y)")
};

// What a row of the fit's data must satisfy besides holding numbers (set
// before Read; not looked at for every_row): the transform of the
// dependent column y defined at its value (else the row is left out as one
// with a missing value is, or refused with Missing::kRefuse), and a weight
// column read as weights or sigmas (a missing one, a negative weight or a
// sigma at or below 0 refuses the file at its line; a weight of 0 leaves
// the row out).
struct RowRule {
  int y = 0;  // 0: no transform looked at
  Transform transform = Transform::kNone;
  std::string transformed;  // its name in messages, "log(y)"
  int weight = 0;           // 0: no weights
  WeightKind kind = WeightKind::kNone;
};

// The text report's lines about a reading that left out, passed over or
// read in part any line ("4 lines passed over: 17, 18, 40, 41"), the first
// kLinesShown line numbers of each; none when it read every line whole.
constexpr size_t kLinesShown = 10;
std::vector<std::string> ReadingLines(const Reading& r);
// The same in one clause for a message: empty, or " (" the lines "; " ... ")".
std::string ReadingNote(const Reading& r);

struct DataSet {
  int columns = 0;                 // numbers of every point
  std::vector<std::string> names;  // names[c] of column c = 1..columns; empty
                                   // strings when the file names none
  bool named = false;              // a table with a header line
  long long points = 0;
  // The values of the kept columns, by data column: single[c][i] in
  // single precision, wide.col[c][i] in extended precision, point i from
  // 0; empty for a column not kept (and index 0).
  std::vector<std::vector<float>> single;
  engine::TableQ wide;
  std::vector<ColumnStats> stats;  // stats[c], c = 1..columns (index 0 unused)
  Reading reading;
  // every_row: (point, reason) for the points that could not be read, in
  // their order, with the line number in each reason.
  std::vector<std::pair<long long, std::string>> why_not;

  // Weighted fits: the weight of each point (from RowRule's column), in
  // extended precision; empty when the fit is unweighted.
  std::vector<engine::Quad> weights;

  // The name of column c as reports show it: its header name, else X<c>.
  std::string Label(int c) const;
};

// After Read with rule: the transformed dependent values as a further
// column, columns + 1, named rule.transformed (its statistics left
// unset), and the weights; the column that holds the values to fit (y
// itself without a transform).
int PrepareResponse(const RowRule& rule, Precision precision, DataSet* data);

// A block hook: with one set, Read hands the points to it block by block,
// in their order, and keeps none: each call's DataSet holds the next points
// (columns, names, named and points as Read fills them, the values of the
// kept columns, why_not by point from the block's first) and may be moved
// from; Read's own DataSet keeps only the statistics, the reading and the
// number of points. false: *error holds the message, and Read stops and
// returns false with it.
using BlockSink = std::function<bool(DataSet* block, std::string* error)>;

class DataReader {
 public:
  // Opens path ("-" for standard input), or takes the bytes of source with
  // display as the file's name in messages, and reads up to its first
  // point, to learn the form, the number of columns and their names.
  // false: *error holds the message, its file and line where it has them.
  bool Open(const std::string& path, std::string* error);
  bool Open(std::unique_ptr<ByteSource> source, const std::string& display, std::string* error);

  // Set before Open: the precision the lines are scanned for (free format:
  // the exponents a first point may have), extended unless set.
  void set_precision(Precision p) { precision_ = p; }
  void set_missing(Missing m) { missing_ = m; }
  void set_every_row(bool every) { every_row_ = every; }
  void set_max_line(size_t bytes) { lines_.set_max_line(bytes); }
  void set_row_rule(const RowRule& rule) { rule_ = rule; }
  void set_block_sink(BlockSink sink) { sink_ = std::move(sink); }

  int columns() const { return columns_; }
  const std::vector<std::string>& names() const { return names_; }
  bool named() const { return table_; }
  const std::string& display_name() const { return display_; }

  // Reads every point, keeping the data columns keep (each 1..columns()) in
  // the given precision (the one set before Open), and the statistics of all columns. The lines are
  // found by `threads` threads in ranges of each block of bytes, parsed in
  // shares side by side and taken in their order, so the result is the same
  // for any number. progress may be null.
  // false: *error holds the message with the file and the line.
  bool Read(const std::vector<int>& keep, Precision precision, int threads, Progress* progress,
            DataSet* out, std::string* error);
  // The same on the run's threads (engine/parallel.h), which the caller
  // keeps for the rest of its run, so that the run starts them once.
  bool Read(const std::vector<int>& keep, Precision precision, engine::Workers* workers,
            Progress* progress, DataSet* out, std::string* error);

 private:
  template <Precision P>
  bool ReadAll(const std::vector<int>& keep, engine::Workers& workers, DataSet* out,
               Progress* progress, std::string* error);
  // The next line into *line; false at the end (*error empty) or on a
  // failure (*error the message).
  bool NextLine(std::string* line, std::string* error);
  std::string ReadFailure(LineReader::Status s) const;
  bool Start(std::string* error);

  LineReader lines_;
  std::string display_;  // the file's name in messages
  Precision precision_ = Precision::kExtended;
  Missing missing_ = Missing::kLeaveOut;
  bool every_row_ = false;
  RowRule rule_;
  BlockSink sink_;  // empty: Read keeps every point
  bool table_ = false;  // a table with a header line
  char delimiter_ = 0;
  bool trailing_ = false;  // a table's lines end with the delimiter
  int columns_ = 0;
  std::vector<std::string> names_;
  std::string first_point_;           // the line read ahead, to be read again
  bool have_first_ = false;
  long long first_point_line_ = 0;    // its line number
  LineList headings_;                 // free format: lines with a digit before the first point
  LineList headings_beyond_;          // of them, in single precision, points in extended
};

}  // namespace velto::batch

#endif  // VELTO_BATCH_DATA_READER_H_
