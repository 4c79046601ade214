#include "batch/data_reader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "batch/quad_number.h"
#include "input/scan_fields.h"

namespace velto::batch {

namespace {

using engine::Quad;

// The most numbers a free-format line is scanned for while the number of
// columns is not yet known.
constexpr int kScanAll = 1 << 20;
// Lines between two looks at the clock for the progress line.
constexpr long long kProgressEvery = 1 << 14;

// A line of numbers as the interactive reader cleans it: a tab reads as a
// blank, other bytes below 32 or above 126 are dropped.
void Clean(std::string_view raw, std::string* out) {
  out->resize(raw.size());
  char* o = out->data();
  size_t n = 0;
  for (const char ch : raw) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 32 && c <= 126) {
      o[n++] = ch;
    } else if (c == '\t') {
      o[n++] = ' ';
    }
  }
  out->resize(n);
}

bool Blank(std::string_view s) {
  for (const char c : s)
    if (c != ' ' && c != '\t' && c != '\0') return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The fields of a table line, split at the delimiter outside quotes.
// Each field is given as it stands (quotes and blanks included).
void Split(std::string_view line, char delim, std::vector<std::string_view>* fields) {
  fields->clear();
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == delim && !quoted) {
      fields->push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  fields->push_back(line.substr(start));
}

// A field without its blanks and its quotes ("" inside quotes is a quote).
std::string Unquote(std::string_view field) {
  std::string_view f = Trim(field);
  std::string out;
  if (f.size() >= 2 && f.front() == '"' && f.back() == '"') {
    f = f.substr(1, f.size() - 2);
    for (size_t i = 0; i < f.size(); ++i) {
      out.push_back(f[i]);
      if (f[i] == '"' && i + 1 < f.size() && f[i + 1] == '"') ++i;
    }
  } else {
    out.assign(f);
  }
  std::string kept;  // control bytes are no part of a name
  for (const char c : out)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) kept.push_back(c);
  return kept;
}

// A table field as one number: cleaned, without blanks and quotes, scanned
// for one value that must take the whole field. *text is scratch.
bool FieldNumber(std::string_view field, std::string* text, float* single, Quad* wide) {
  Clean(field, text);
  std::string_view f = Trim(*text);
  if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = Trim(f.substr(1, f.size() - 2));
  if (f.empty()) return false;
  ScanField got{};
  const ScanResult r = ScanFields(f.data(), static_cast<int>(f.size()), 1,
                                  [&got](int, const ScanField& v) { got = v; });
  if (r.ierr != 0 || r.last != 1 || static_cast<size_t>(r.npos) != f.size()) return false;
  if (single) *single = got.value;
  if (wide) *wide = QuadOfField(f.data(), got);
  return true;
}

bool AllNumbers(const std::vector<std::string_view>& fields, std::string* text) {
  for (const std::string_view f : fields)
    if (!FieldNumber(f, text, nullptr, nullptr)) return false;
  return true;
}

// Running statistics of one column.
struct SingleSums {
  float lo = std::numeric_limits<float>::infinity();
  float hi = -std::numeric_limits<float>::infinity();
  float s = 0.0f;
  float q = 0.0f;
  void Add(float x) {
    if (x < lo) lo = x;
    if (x > hi) hi = x;
    const double d = x;
    s = static_cast<float>(static_cast<double>(s) + d);
    q = static_cast<float>(static_cast<double>(q) + d * d);
  }
  ColumnStats Stats(long long m) const {
    ColumnStats c;
    c.min = lo;
    c.max = hi;
    const double n = static_cast<double>(m);
    const float a = static_cast<float>(static_cast<double>(s) / n);
    const double var = m > 1 ? (static_cast<double>(q) - n * a * a) / (n - 1.0) : 0.0;
    c.mean = a;
    c.sd = var > 0.0 ? static_cast<float>(std::sqrt(var)) : 0.0f;
    return c;
  }
};

extern "C" Quad sqrtq(Quad);

struct WideSums {
  Quad lo = 0;
  Quad hi = 0;
  Quad s = 0;
  Quad q = 0;
  bool any = false;
  void Add(Quad x) {
    if (!any || x < lo) lo = x;
    if (!any || x > hi) hi = x;
    any = true;
    s += x;
    q += x * x;
  }
  ColumnStats Stats(long long m) const {
    ColumnStats c;
    c.min = lo;
    c.max = hi;
    const Quad n = static_cast<Quad>(m);
    const Quad a = s / n;
    const Quad var = m > 1 ? (q - n * a * a) / (n - 1) : 0;
    c.mean = static_cast<double>(a);
    c.sd = var > 0 ? static_cast<double>(sqrtq(var)) : 0.0;
    return c;
  }
};

}  // namespace

std::string DataSet::Label(int c) const {
  if (c >= 1 && static_cast<size_t>(c) < names.size() && !names[static_cast<size_t>(c)].empty())
    return names[static_cast<size_t>(c)];
  std::string label = "X";
  label += std::to_string(c);
  return label;
}

bool DataReader::NextLine(std::string_view* line, std::string* error) {
  if (next_pending_ < pending_.size()) {
    line_no_ = first_pending_line_ + static_cast<long long>(next_pending_);
    *line = pending_[next_pending_++];
    return true;
  }
  if (!pending_.empty()) {
    pending_.clear();
    next_pending_ = 0;
  }
  const LineReader::Status s = lines_.Next(line);
  if (s == LineReader::kError) {
    *error = display_ + ": " + std::strerror(lines_.error());
    return false;
  }
  if (s == LineReader::kEnd) {
    *line = std::string_view();
    error->clear();
    return false;
  }
  line_no_ = lines_.line_number();
  return true;
}

bool DataReader::ReadAhead(std::string* error) {
  std::string_view line;
  const LineReader::Status s = lines_.Next(&line);
  if (s == LineReader::kError) {
    *error = display_ + ": " + std::strerror(lines_.error());
    return false;
  }
  if (s == LineReader::kEnd) return false;
  pending_.emplace_back(line);
  return true;
}

bool DataReader::Open(const std::string& path, std::string* error) {
  error->clear();
  display_ = path == "-" ? "standard input" : path;
  if (const int err = lines_.Open(path); err != 0) {
    *error = display_ + ": " + std::strerror(err);
    return false;
  }
  // Lines read here stay pending until Read() takes them again.
  first_pending_line_ = 1;
  next_pending_ = 0;
  if (!ReadAhead(error)) {
    if (error->empty()) *error = display_ + ": no points";
    return false;
  }
  std::string& first = pending_[0];
  if (first.size() >= 3 && std::memcmp(first.data(), "\xEF\xBB\xBF", 3) == 0) first.erase(0, 3);

  std::string scratch;
  std::vector<std::string_view> head;
  std::vector<std::string_view> row;
  const char delim = first.find('\t') != std::string::npos ? '\t'
                     : first.find(',') != std::string::npos ? ','
                                                            : 0;
  bool table = false;
  if (delim != 0) {
    Split(pending_[0], delim, &head);
    if (head.size() >= 2 && !AllNumbers(head, &scratch)) {
      // The next line that is not blank decides.
      while (ReadAhead(error)) {
        if (Blank(pending_.back())) continue;
        Split(pending_.back(), delim, &row);
        table = row.size() == head.size() && AllNumbers(row, &scratch);
        break;
      }
      if (!error->empty()) return false;
    }
  }
  if (table) {
    table_ = true;
    delimiter_ = delim;
    Split(pending_[0], delim, &head);
    columns_ = static_cast<int>(head.size());
    names_.assign(1, std::string());
    for (const std::string_view h : head) names_.push_back(Unquote(h));
    // The header is read; the points start with the next line.
    pending_.erase(pending_.begin());
    first_pending_line_ = 2;
    return true;
  }
  // Free format: the first line that scans to its end gives the columns.
  for (size_t k = 0;; ++k) {
    if (k == pending_.size() && !ReadAhead(error)) {
      if (error->empty()) *error = display_ + ": no points";
      return false;
    }
    Clean(pending_[k], &scratch);
    const ScanResult r = ScanFields(scratch.data(), static_cast<int>(scratch.size()), kScanAll,
                                    [](int, const ScanField&) {});
    if (r.ierr == 0 && r.last >= 1) {
      columns_ = r.last;
      break;
    }
  }
  names_.assign(static_cast<size_t>(columns_) + 1, std::string());
  return true;
}

template <Precision P>
bool DataReader::ReadAll(const std::vector<int>& keep, DataSet* out, Progress* progress,
                         std::string* error) {
  constexpr bool kWide = P == Precision::kExtended;
  const int ncols = columns_;
  std::vector<char> kept(static_cast<size_t>(ncols) + 1, 0);
  for (const int c : keep) kept[static_cast<size_t>(c)] = 1;
  std::vector<float> fv(static_cast<size_t>(ncols) + 1, 0.0f);
  std::vector<Quad> qv(kWide ? static_cast<size_t>(ncols) + 1 : 0, 0);
  std::vector<SingleSums> ssum(kWide ? 0 : static_cast<size_t>(ncols) + 1);
  std::vector<WideSums> wsum(kWide ? static_cast<size_t>(ncols) + 1 : 0);
  if (kWide) out->wide.col.assign(static_cast<size_t>(ncols) + 1, {});
  else out->single.assign(static_cast<size_t>(ncols) + 1, {});

  std::string clean;
  std::string text;
  std::vector<std::string_view> fields;
  long long points = 0;
  std::string_view line;
  while (NextLine(&line, error)) {
    if (table_) {
      if (Blank(line)) continue;
      Split(line, delimiter_, &fields);
      if (static_cast<int>(fields.size()) != ncols) {
        *error = display_ + ":" + std::to_string(line_no_) + ": " + std::to_string(fields.size()) +
                 (fields.size() == 1 ? " field" : " fields") + " where the header names " +
                 std::to_string(ncols);
        return false;
      }
      for (int c = 1; c <= ncols; ++c) {
        if (!FieldNumber(fields[static_cast<size_t>(c - 1)], &text, &fv[static_cast<size_t>(c)],
                         kWide ? &qv[static_cast<size_t>(c)] : nullptr)) {
          *error = display_ + ":" + std::to_string(line_no_) + ": column " + std::to_string(c) +
                   " is not a number: " + std::string(Trim(fields[static_cast<size_t>(c - 1)]));
          return false;
        }
      }
    } else {
      Clean(line, &clean);
      if (clean.empty()) continue;
      for (int c = 1; c <= ncols; ++c) {
        fv[static_cast<size_t>(c)] = 0.0f;
        if constexpr (kWide) qv[static_cast<size_t>(c)] = 0;
      }
      const char* base = clean.data();
      const ScanResult r = ScanFields(base, static_cast<int>(clean.size()), ncols,
                                      [&](int k, const ScanField& f) {
                                        fv[static_cast<size_t>(k)] = f.value;
                                        if constexpr (kWide)
                                          qv[static_cast<size_t>(k)] = QuadOfField(base, f);
                                      });
      if (r.ierr != 0) continue;  // not a point: a heading or a remark
    }
    for (int c = 1; c <= ncols; ++c) {
      const size_t cc = static_cast<size_t>(c);
      if constexpr (kWide) {
        wsum[cc].Add(qv[cc]);
        if (kept[cc]) out->wide.col[cc].push_back(qv[cc]);
      } else {
        ssum[cc].Add(fv[cc]);
        if (kept[cc]) out->single[cc].push_back(fv[cc]);
      }
    }
    ++points;
    if (progress && points % kProgressEvery == 0) progress->Points(points);
  }
  if (!error->empty()) return false;
  out->points = points;
  out->wide.points = points;
  out->stats.assign(static_cast<size_t>(ncols) + 1, ColumnStats{});
  for (int c = 1; c <= ncols; ++c) {
    const size_t cc = static_cast<size_t>(c);
    if (points == 0) continue;
    out->stats[cc] = kWide ? wsum[cc].Stats(points) : ssum[cc].Stats(points);
  }
  return true;
}

bool DataReader::Read(const std::vector<int>& keep, Precision precision, Progress* progress,
                      DataSet* out, std::string* error) {
  *out = DataSet{};
  out->columns = columns_;
  out->names = names_;
  error->clear();
  return precision == Precision::kSingle
             ? ReadAll<Precision::kSingle>(keep, out, progress, error)
             : ReadAll<Precision::kExtended>(keep, out, progress, error);
}

}  // namespace velto::batch
