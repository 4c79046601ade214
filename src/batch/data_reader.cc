#include "batch/data_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "batch/quad_number.h"
#include "engine/column_stats.h"
#include "engine/parallel.h"
#include "input/scan_fields.h"

namespace velto::batch {

namespace {

using engine::Quad;

// The most numbers a free-format line is scanned for while the number of
// columns is not yet known.
constexpr int kScanAll = 1 << 20;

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

// Running statistics of one column, in the precision read.
template <class T, class W>
struct ReadSums : engine::ColumnSums<T, W> {
  ColumnStats Stats(long long m) const {
    ColumnStats c;
    c.min = this->lo;
    c.max = this->hi;
    c.mean = static_cast<double>(this->Mean(m));
    c.sd = static_cast<double>(this->StdDev(m));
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
  if (!ReadAhead(error)) {
    if (error->empty()) *error = display_ + ": no points";
    return false;
  }
  std::string& first = pending_[0];
  if (first.size() >= 3 && std::memcmp(first.data(), "\xEF\xBB\xBF", 3) == 0) first.erase(0, 3);

  std::string scratch;
  std::vector<std::string_view> head;
  std::vector<std::string_view> row;
  const char delim = first.find('\t') != std::string::npos  ? '\t'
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

namespace {

// The points a task parses out of its share of a block of lines: row after
// row, every column; the first line it could not take, if any; and its
// scratch, kept from block to block.
template <class T>
struct Share {
  std::vector<T> rows;
  long long points = 0;
  long long bad_line = -1;  // index in the block of a line refused
  std::string why;
  std::string clean;
  std::string text;
  std::vector<std::string_view> fields;
};

}  // namespace

template <Precision P>
bool DataReader::ReadAll(const std::vector<int>& keep, int threads, DataSet* out,
                         Progress* progress, std::string* error) {
  constexpr bool kWide = P == Precision::kExtended;
  using T = std::conditional_t<kWide, Quad, float>;
  using Sums = std::conditional_t<kWide, ReadSums<Quad, Quad>, ReadSums<float, double>>;
  const int ncols = columns_;
  const size_t width = static_cast<size_t>(ncols);
  std::vector<char> kept(width + 1, 0);
  for (const int c : keep) kept[static_cast<size_t>(c)] = 1;
  std::vector<std::vector<T>> columns(width + 1);
  std::vector<Sums> sums(width + 1);
  engine::Workers workers(std::max(1, threads));
  std::vector<Share<T>> shares(static_cast<size_t>(workers.threads()) * 2);
  long long points = 0;

  // One line into the share: a point, or a line passed over, or (a table
  // row that is not numbers) a refusal.
  auto take = [&](std::string_view line, Share<T>& sh, long long index) -> bool {
    const size_t at = sh.rows.size();
    sh.rows.resize(at + width, T(0.0f));
    T* row = sh.rows.data() + at;
    if (table_) {
      if (Blank(line)) {
        sh.rows.resize(at);
        return true;
      }
      Split(line, delimiter_, &sh.fields);
      if (sh.fields.size() != width) {
        sh.bad_line = index;
        sh.why = std::to_string(sh.fields.size()) + (sh.fields.size() == 1 ? " field" : " fields") +
                 " where the header names " + std::to_string(ncols);
        return false;
      }
      for (size_t c = 0; c < width; ++c) {
        float f = 0.0f;
        Quad q = 0;
        if (!FieldNumber(sh.fields[c], &sh.text, &f, kWide ? &q : nullptr)) {
          sh.bad_line = index;
          sh.why = "column " + std::to_string(c + 1) +
                   " is not a number: " + std::string(Trim(sh.fields[c]));
          return false;
        }
        if constexpr (kWide)
          row[c] = q;
        else
          row[c] = f;
      }
    } else {
      Clean(line, &sh.clean);
      const char* base = sh.clean.data();
      const ScanResult r = ScanFields(base, static_cast<int>(sh.clean.size()), ncols,
                                      [&](int k, const ScanField& f) {
                                        if constexpr (kWide)
                                          row[k - 1] = QuadOfField(base, f);
                                        else
                                          row[k - 1] = f.value;
                                      });
      if (r.ierr != 0) {  // not a point: a heading or a remark
        sh.rows.resize(at);
        return true;
      }
    }
    ++sh.points;
    return true;
  };

  // A block of lines, parsed in shares side by side, then added in order.
  auto block = [&](const std::vector<std::string_view>& lines, long long first_line) -> bool {
    const size_t n = lines.size();
    const size_t tasks = std::min(shares.size(), std::max<size_t>(1, n / 256));
    workers.Run(static_cast<engine::Index>(tasks), [&](engine::Index t) {
      Share<T>& sh = shares[static_cast<size_t>(t)];
      sh.rows.clear();
      sh.points = 0;
      sh.bad_line = -1;
      const size_t lo = n * static_cast<size_t>(t) / tasks;
      const size_t hi = n * static_cast<size_t>(t + 1) / tasks;
      for (size_t i = lo; i < hi; ++i)
        if (!take(lines[i], sh, static_cast<long long>(i))) break;
    });
    for (size_t t = 0; t < tasks; ++t)
      if (shares[t].bad_line >= 0) {
        *error =
            display_ + ":" + std::to_string(first_line + shares[t].bad_line) + ": " + shares[t].why;
        return false;
      }
    // Column by column, the points in their order: the kept values and the
    // running statistics.
    workers.Run(static_cast<engine::Index>(width), [&](engine::Index ci) {
      const size_t c = static_cast<size_t>(ci);
      std::vector<T>& col = columns[c + 1];
      Sums& sum = sums[c + 1];
      for (size_t t = 0; t < tasks; ++t) {
        const Share<T>& sh = shares[t];
        for (long long i = 0; i < sh.points; ++i) {
          const T v = sh.rows[static_cast<size_t>(i) * width + c];
          sum.Add(v);
          if (kept[c + 1]) col.push_back(v);
        }
      }
    });
    for (size_t t = 0; t < tasks; ++t) points += shares[t].points;
    if (progress) progress->Points(points);
    return true;
  };

  // The lines read ahead by Open, then the rest block by block.
  std::vector<std::string_view> lines;
  for (const std::string& l : pending_) lines.emplace_back(l);
  if (!lines.empty() && !block(lines, first_pending_line_)) return false;
  for (;;) {
    const long long before = lines_.line_number();
    const LineReader::Status st = lines_.NextBlock(&lines);
    if (st == LineReader::kError) {
      *error = display_ + ": " + std::strerror(lines_.error());
      return false;
    }
    if (st == LineReader::kEnd) break;
    if (!block(lines, before + 1)) return false;
  }
  pending_.clear();

  out->points = points;
  out->stats.assign(width + 1, ColumnStats{});
  for (size_t c = 1; c <= width; ++c)
    if (points > 0) out->stats[c] = sums[c].Stats(points);
  if constexpr (kWide) {
    out->wide.points = points;
    out->wide.col = std::move(columns);
  } else {
    out->single = std::move(columns);
  }
  return true;
}

bool DataReader::Read(const std::vector<int>& keep, Precision precision, int threads,
                      Progress* progress, DataSet* out, std::string* error) {
  *out = DataSet{};
  out->columns = columns_;
  out->names = names_;
  error->clear();
  return precision == Precision::kSingle
             ? ReadAll<Precision::kSingle>(keep, threads, out, progress, error)
             : ReadAll<Precision::kExtended>(keep, threads, out, progress, error);
}

}  // namespace velto::batch
