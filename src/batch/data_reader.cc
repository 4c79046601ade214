// SPDX-License-Identifier: MIT
#include "batch/data_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "batch/number_format.h"
#include "batch/plain_row.h"
#include "batch/quad_number.h"
#include "engine/column_stats.h"
#include "engine/exact_sum.h"
#include "engine/line_text.h"
#include "engine/parallel.h"
#include "input/scan_fields.h"

namespace velto::batch {

namespace {

using engine::Quad;

// The most numbers a free-format line is scanned for while the number of
// columns is not yet known.
constexpr int kScanAll = 1 << 20;

// The most values (points times columns) parsed side by side before they
// are added to the columns: the memory of a block stays bounded however
// many columns the lines have. With few threads a round is smaller, a
// thread's share of it about the size of a core's cache, so that the rows
// parsed are still there when they are added.
constexpr size_t kRoundValues = size_t{1} << 22;
constexpr size_t kRoundValuesPerThread = size_t{1} << 17;

// The bytes of a chunk that one thread looks for lines in, at the least.
constexpr size_t kRangeBytes = size_t{1} << 16;

// The characters of a field a message shows.
constexpr size_t kEchoChars = 60;

int ExponentLimit(Precision p) { return p == Precision::kSingle ? 38 : kWideExponent; }

// A line of numbers as every reader of lines cleans it (engine/line_text.h):
// a tab reads as a blank, other bytes below 32 or above 126 are dropped.
// True when a byte was dropped.
bool Clean(std::string_view raw, std::string* out) {
  return engine::CleanLine(raw, engine::kFileBytes, out);
}

bool Blank(std::string_view s) {
  for (const char c : s)
    if (c != ' ' && c != '\t' && c != '\0') return false;
  return true;
}

bool HasDigit(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A field or line as a message shows it: its first kEchoChars characters
// (then "..."), a byte outside printable ASCII written as \xHH.
std::string Echo(std::string_view s) {
  std::string out;
  size_t n = 0;
  for (const char ch : s) {
    if (n++ == kEchoChars) {
      out += "...";
      break;
    }
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 32 && c <= 126) {
      out.push_back(ch);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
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

// A line without one delimiter at its end (and the blanks after it), for
// tables whose every line ends with one.
std::string_view WithoutTrailing(std::string_view line, char delim) {
  std::string_view t = line;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t') && t.back() != delim)
    t.remove_suffix(1);
  if (!t.empty() && t.back() == delim) t.remove_suffix(1);
  return t;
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

// The words that stand for a missing value, compared in any case.
bool MissingWord(std::string_view f) {
  static constexpr std::string_view kWords[] = {"NA", "NAN", "N/A", "NULL", "."};
  for (const std::string_view w : kWords) {
    if (w.size() != f.size()) continue;
    bool same = true;
    for (size_t i = 0; i < w.size() && same; ++i) {
      char c = f[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = c == w[i];
    }
    if (same) return true;
  }
  return false;
}

// What a table field holds.
enum class Field {
  kNumber,
  kMissing,
  kNotNumber,    // text that is no number
  kByte,         // a byte outside printable ASCII
  kOutOfRange,   // a number beyond the precision's range
};

// A table field read as one number in the precision: without blanks and
// quotes, scanned for one value that must take the whole field. *text is
// the field without blanks and quotes, for a message.
Field ReadField(std::string_view field, Precision p, float* single, Quad* wide,
                std::string_view* text) {
  std::string_view f = Trim(field);
  if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = Trim(f.substr(1, f.size() - 2));
  *text = f;
  if (f.empty() || MissingWord(f)) return Field::kMissing;
  for (const char ch : f) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 || c > 126) return Field::kByte;
  }
  ScanField got{};
  auto scan = [&](int max_exponent) {
    const ScanResult r = ScanFields(
        f.data(), static_cast<int>(f.size()), 1, [&got](int, const ScanField& v) { got = v; },
        max_exponent);
    return r.ierr == 0 && r.last == 1 && static_cast<size_t>(r.npos) == f.size();
  };
  if (!scan(ExponentLimit(p))) {
    // A number the single scan refuses for its exponent alone is out of
    // the single range.
    return p == Precision::kSingle && scan(kWideExponent) ? Field::kOutOfRange : Field::kNotNumber;
  }
  if (p == Precision::kSingle) {
    if (!std::isfinite(got.value)) return Field::kOutOfRange;
    if (single) *single = got.value;
  } else {
    const Quad q = QuadOfField(f.data(), got);
    if (!std::isfinite(static_cast<double>(q))) return Field::kOutOfRange;
    if (wide) *wide = q;
    if (single) *single = got.value;
  }
  return Field::kNumber;
}

// The message for a kept column's field that is not a number.
std::string FieldMessage(Field kind, int column, const std::string& name, std::string_view text,
                         Precision p, char delimiter) {
  std::string col = "column " + std::to_string(column);
  if (!name.empty()) col += " (" + name + ")";
  switch (kind) {
    case Field::kByte:
      return col + " holds a byte outside printable ASCII in " + Echo(text) +
             " (write numbers in plain ASCII: '-' for a minus)";
    case Field::kOutOfRange:
      return p == Precision::kSingle
                 ? col + " holds " + Echo(text) +
                       ", beyond the single-precision range: use --precision=extended"
                 : col + " holds " + Echo(text) +
                       ", out of range (beyond +-1.7976931348623157E+308)";
    default: {
      std::string m = col + " is not a number: " + Echo(text);
      if (delimiter == '\t' && text.find(',') != std::string_view::npos)
        m += " (a decimal comma?)";
      return m;
    }
  }
}

// A header field is a name when it is neither a number nor missing.
bool IsName(std::string_view field) {
  float s = 0;
  Quad q = 0;
  std::string_view text;
  const Field k = ReadField(field, Precision::kExtended, &s, &q, &text);
  return k == Field::kNotNumber || k == Field::kByte;
}

// The order of quadruple numbers from their bits, without a call into the
// soft-float library: a key that orders as the numbers do (NaN excluded;
// -0 just below +0).
__extension__ typedef unsigned __int128 QuadBits;
constexpr QuadBits kSignBit = QuadBits{1} << 127;
QuadBits Bits(Quad x) {
  QuadBits b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
QuadBits OrderKey(QuadBits b) { return (b & kSignBit) != 0 ? ~b : b | kSignBit; }

constexpr QuadBits kInfinityBits = QuadBits{0x7FFF} << 112;

// As x != x, from the bits of a quadruple number.
template <class T>
bool IsNan(T x) {
  if constexpr (std::is_same_v<T, Quad>)
    return (Bits(x) & ~kSignBit) > kInfinityBits;
  else
    return x != x;
}

// The statistics of one column in single precision: the interactive
// program's running sums (engine/column_stats.h), taken in the order of the
// points, and the count of the values added.
struct SingleSums : engine::ColumnSums<float, double> {
  long long n = 0;
  void Add(float x) {
    engine::ColumnSums<float, double>::Add(x);
    ++n;
  }
  // k zeros, wherever they stand among the values: adding a zero changes
  // no sum but a -0 into +0, so one addition stands for them all.
  void AddZeros(long long k) {
    if (k == 0) return;
    Add(0.0f);
    n += k - 1;
  }
  ColumnStats Stats() const {
    ColumnStats c;
    c.min = lo;
    c.max = hi;
    c.mean = static_cast<double>(Mean(n));
    c.sd = static_cast<double>(StdDev(n));
    return c;
  }
};

// The statistics of one column in extended precision: the smallest and
// largest value (the first of equal ones, compared by their order keys, in
// which both zeros have one key), and the exact sums of the values and of
// their squares (engine/exact_sum.h), which any part of the points may form
// and Merge join in any order.
struct WideSums {
  Quad lo = std::numeric_limits<double>::infinity();
  Quad hi = -std::numeric_limits<double>::infinity();
  QuadBits lo_key = Key(lo);
  QuadBits hi_key = Key(hi);
  engine::ExactSum s;
  engine::ExactSum q;
  long long n = 0;
  static QuadBits KeyOfBits(QuadBits b) {
    return (b & ~kSignBit) == 0 ? kSignBit : OrderKey(b);
  }
  static QuadBits Key(Quad x) { return KeyOfBits(Bits(x)); }
  void Add(Quad x) { AddColumn(&x, 1, 1, nullptr); }
  // The numbers among x[k * stride] for k = 0..count-1, in that order (a
  // NaN is no number: passed over), each also copied to copy[k] unless copy
  // is null. The values are taken as bits from memory, never through a
  // floating-point register, and the extremes and their keys are kept in
  // registers until the end.
  void AddColumn(const Quad* x, size_t stride, size_t count, Quad* copy) {
    QuadBits low_key = lo_key;
    QuadBits high_key = hi_key;
    const Quad* low = nullptr;
    const Quad* high = nullptr;
    long long added = 0;
    for (size_t k = 0; k < count; ++k, x += stride) {
      QuadBits b;
      std::memcpy(&b, x, sizeof b);
      if (copy) std::memcpy(copy + k, &b, sizeof b);
      if ((b & ~kSignBit) > kInfinityBits) continue;  // a NaN
      const QuadBits key = KeyOfBits(b);
      if (key < low_key) {
        low_key = key;
        low = x;
      }
      if (key > high_key) {
        high_key = key;
        high = x;
      }
      s.AddBitsWithSquare(b, &q);
      ++added;
    }
    if (low) {
      lo_key = low_key;
      lo = *low;
    }
    if (high) {
      hi_key = high_key;
      hi = *high;
    }
    n += added;
  }
  // The range emptied, the sums kept.
  void ResetRange() {
    lo = std::numeric_limits<double>::infinity();
    hi = -std::numeric_limits<double>::infinity();
    lo_key = Key(lo);
    hi_key = Key(hi);
  }
  // The smallest and largest of values that come after this one's.
  void TakeRange(const WideSums& later) {
    if (later.lo_key < lo_key) {
      lo_key = later.lo_key;
      lo = later.lo;
    }
    if (later.hi_key > hi_key) {
      hi_key = later.hi_key;
      hi = later.hi;
    }
  }
  void AddZeros(long long k) {
    if (k == 0) return;
    Add(Quad(0));
    n += k - 1;
  }
  ColumnStats Stats() const {
    const Quad sum = s.Round();
    const Quad squares = q.Round();
    ColumnStats c;
    c.min = lo;
    c.max = hi;
    c.mean = static_cast<double>(engine::ColumnMean<Quad>(sum, n));
    c.sd = static_cast<double>(engine::ColumnStdDev<Quad>(sum, squares, n));
    return c;
  }
};

}  // namespace

std::string LineList::Text(size_t shown) const {
  std::string s;
  for (size_t i = 0; i < lines.size() && i < shown; ++i) {
    if (i) s += ", ";
    s += std::to_string(lines[i]);
  }
  if (static_cast<long long>(std::min(shown, lines.size())) < count) s += ", ...";
  return s;
}

std::vector<std::string> ReadingLines(const Reading& r) {
  std::vector<std::string> out;
  auto add = [&out](const LineList& l, const char* one, const char* many) {
    if (l.count == 0) return;
    out.push_back(std::to_string(l.count) + (l.count == 1 ? one : many) + l.Text(kLinesShown));
  };
  add(r.left_out, " row left out for a missing value in a column the model uses, at line ",
      " rows left out for a missing value in a column the model uses, at lines ");
  if (r.undefined.count > 0) {
    const std::string where = " where " + r.transformed + " is not defined, at line";
    add(r.undefined, (" row left out" + where + " ").c_str(),
        (" rows left out" + where + "s ").c_str());
  }
  add(r.zero_weight, " row left out for a weight of 0, at line ",
      " rows left out for a weight of 0, at lines ");
  add(r.passed_over, " line passed over: ", " lines passed over: ");
  add(r.beyond_single,
      " of them holds a number beyond the single-precision range (use --precision=extended): ",
      " of them hold a number beyond the single-precision range (use --precision=extended): ");
  add(r.in_part, " line read only in part: ", " lines read only in part: ");
  add(r.bytes_dropped, " line with bytes outside printable ASCII dropped: ",
      " lines with bytes outside printable ASCII dropped: ");
  return out;
}

std::string ReadingNote(const Reading& r) {
  const std::vector<std::string> lines = ReadingLines(r);
  if (lines.empty()) return std::string();
  std::string s = " (";
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "; " : "") + lines[i];
  return s + ")";
}

int PrepareResponse(const RowRule& rule, Precision precision, DataSet* data) {
  data->reading.transformed = rule.transformed;
  const size_t y = static_cast<size_t>(rule.y);
  if (rule.weight > 0) {
    const std::vector<Quad>& w = data->wide.col[static_cast<size_t>(rule.weight)];
    data->weights.resize(w.size());
    for (size_t i = 0; i < w.size(); ++i) data->weights[i] = WeightOf(rule.kind, w[i]);
  }
  if (rule.transform == Transform::kNone) return rule.y;
  const size_t t = static_cast<size_t>(data->columns) + 1;
  data->names.resize(t + 1);
  data->names[t] = rule.transformed;
  if (precision == Precision::kSingle) {
    data->single.resize(t + 1);
    data->single[t].resize(data->single[y].size());
    for (size_t i = 0; i < data->single[y].size(); ++i)
      data->single[t][i] = Apply(rule.transform, data->single[y][i]);
  } else {
    data->wide.col.resize(t + 1);
    data->wide.col[t].resize(data->wide.col[y].size());
    for (size_t i = 0; i < data->wide.col[y].size(); ++i)
      data->wide.col[t][i] = Apply(rule.transform, data->wide.col[y][i]);
  }
  return static_cast<int>(t);
}

std::string DataSet::Label(int c) const {
  if (c >= 1 && static_cast<size_t>(c) < names.size() && !names[static_cast<size_t>(c)].empty())
    return names[static_cast<size_t>(c)];
  std::string label = "X";
  label += std::to_string(c);
  return label;
}

std::string DataReader::ReadFailure(LineReader::Status s) const {
  if (s == LineReader::kTooLong)
    return display_ + ":" + std::to_string(lines_.line_number() + 1) +
           ": the line is longer than " + std::to_string(lines_.max_line()) +
           " bytes, the longest line velto-fit reads";
  return display_ + ": " + std::strerror(lines_.error());
}

bool DataReader::NextLine(std::string* line, std::string* error) {
  std::string_view l;
  const LineReader::Status s = lines_.Next(&l);
  if (s == LineReader::kLine) {
    line->assign(l);
    return true;
  }
  if (s != LineReader::kEnd) *error = ReadFailure(s);
  return false;
}

bool DataReader::Open(const std::string& path, std::string* error) {
  error->clear();
  display_ = path == "-" ? "standard input" : path;
  int err = 0;
  std::unique_ptr<ByteSource> source = OpenFileSource(path, &err);
  if (!source) {
    *error = display_ + ": " + std::strerror(err);
    return false;
  }
  lines_.Open(std::move(source));
  return Start(error);
}

bool DataReader::Open(std::unique_ptr<ByteSource> source, const std::string& display,
                      std::string* error) {
  error->clear();
  display_ = display;
  lines_.Open(std::move(source));
  return Start(error);
}

bool DataReader::Start(std::string* error) {
  std::string first;
  if (!NextLine(&first, error)) {
    if (error->empty()) *error = display_ + ": no points (the file is empty)";
    return false;
  }
  if (first.size() >= 3 && std::memcmp(first.data(), "\xEF\xBB\xBF", 3) == 0) first.erase(0, 3);

  // The next line that is not blank, read only where the first line may be
  // a header.
  std::string second;
  long long second_line = 0;
  auto read_second = [&]() {
    while (NextLine(&second, error))
      if (!Blank(second)) {
        second_line = lines_.line_number();
        return true;
      }
    return false;
  };
  std::vector<std::string_view> head;
  std::vector<std::string_view> row;
  const char delim = first.find('\t') != std::string::npos  ? '\t'
                     : first.find(',') != std::string::npos ? ','
                                                            : 0;
  bool table = false;
  bool have_second = false;
  if (delim != 0) {
    Split(first, delim, &head);
    // A header that ends with the delimiter (an empty last name) is taken
    // with every row's delimiter at the end as a line end.
    trailing_ = head.size() >= 3 && Trim(head.back()).empty();
    if (trailing_) Split(WithoutTrailing(first, delim), delim, &head);
    if (head.size() >= 2 && std::any_of(head.begin(), head.end(), IsName)) {
      have_second = read_second();
      if (!error->empty()) return false;
      if (have_second) {
        Split(trailing_ ? WithoutTrailing(second, delim) : std::string_view(second), delim, &row);
        table = row.size() == head.size();
      }
    }
  } else if (!Blank(first)) {
    // One name alone (a word from a letter, or quoted) over a line of one
    // field alone: a table of one column. A ';' in either is a table of
    // another separator, which velto-fit does not read.
    const std::string_view t = Trim(first);
    const bool quoted = t.size() >= 2 && t.front() == '"' && t.back() == '"';
    const bool word = !t.empty() && ((t.front() >= 'A' && t.front() <= 'Z') ||
                                     (t.front() >= 'a' && t.front() <= 'z') || t.front() == '_') &&
                      t.find_first_of(" ;") == std::string_view::npos;
    if ((quoted || word) && IsName(t)) {
      have_second = read_second();
      if (!error->empty()) return false;
      const std::string_view s = Trim(second);
      table = have_second && s.find_first_of(" ,:=#;") == std::string_view::npos;
    }
  }
  if (!table) trailing_ = false;
  if (table) {
    table_ = true;
    delimiter_ = delim != 0 ? delim : ',';
    Split(trailing_ ? WithoutTrailing(first, delimiter_) : std::string_view(first), delimiter_,
          &head);
    columns_ = static_cast<int>(head.size());
    names_.assign(1, std::string());
    for (const std::string_view h : head) names_.push_back(Unquote(h));
    first_point_ = std::move(second);
    first_point_line_ = second_line;
    have_first_ = true;
    return true;
  }

  // Free format: the first line that scans to its end gives the columns.
  // The lines before it are not kept; those that hold a digit are counted
  // as passed over, and the first of them is named if no line is a point.
  std::string line = std::move(first);
  long long number = 1;
  bool have = true;
  long long failed_line = 0;
  std::string failed;
  std::string clean;
  std::vector<std::string> pending;  // the second line, read ahead above
  if (have_second) pending.push_back(std::move(second));
  for (;;) {
    if (!have) {
      if (!pending.empty()) {
        line = std::move(pending.back());
        pending.pop_back();
        number = second_line;
      } else if (NextLine(&line, error)) {
        number = lines_.line_number();
      } else {
        if (!error->empty()) return false;
        if (failed_line == 0) {
          *error = display_ + ": no points (no line holds a number)";
          return false;
        }
        *error = "no line of " + display_ + " reads as numbers: line " +
                 std::to_string(failed_line) + " is `" + Echo(failed) + "`";
        float s = 0;
        if (failed.find(';') != std::string::npos) {
          *error += " (with a decimal comma?)";
        } else if (precision_ == Precision::kSingle) {
          Clean(failed, &clean);
          const ScanResult wide = ScanFields(
              clean.data(), static_cast<int>(clean.size()), kScanAll,
              [&s](int, const ScanField& f) { s = f.value; }, kWideExponent);
          if (wide.ierr == 0 && wide.last >= 1)
            *error += " (a number beyond the single-precision range: use --precision=extended)";
        }
        return false;
      }
    }
    have = false;
    Clean(line, &clean);
    const ScanResult r =
        ScanFields(clean.data(), static_cast<int>(clean.size()), kScanAll,
                   [](int, const ScanField&) {}, ExponentLimit(precision_));
    if (r.ierr == 0 && r.last >= 1) {
      columns_ = r.last;
      break;
    }
    if (HasDigit(line)) {
      headings_.Add(number);
      if (precision_ == Precision::kSingle &&
          ScanFields(
              clean.data(), static_cast<int>(clean.size()), kScanAll, [](int, const ScanField&) {},
              kWideExponent)
                  .ierr == 0)
        headings_beyond_.Add(number);
      if (failed_line == 0) {
        failed_line = number;
        failed = line;
      }
    }
  }
  names_.assign(static_cast<size_t>(columns_) + 1, std::string());
  first_point_ = std::move(line);
  first_point_line_ = number;
  have_first_ = true;
  return true;
}

namespace {

// What a line turned out to be.
enum class Kind : unsigned char {
  kPoint,       // a point, its values in the row
  kLeftOut,     // a table row left out for a missing value
  kPassedOver,  // a free-format line that is not a point
  kUndefined,   // a row left out where the transform of y is not defined
  kZeroWeight,  // a row left out for a weight of 0
};

// The points a task parses out of its share of a round of lines, row after
// row; the notes about its lines in their order; the first
// line it could not take, if any; and its scratch, kept from round to
// round.
template <class T>
struct Share {
  // The values of point i are rows[start[i]..start[i] + found[i]): a
  // table's every column, or the numbers a free-format line gave (the
  // columns after them are 0.0).
  std::vector<T> rows;
  std::vector<size_t> start;
  std::vector<int> found;
  long long points = 0;
  long long rows_read = 0;
  struct Note {
    size_t index;  // of the line in the block
    Kind kind;
    bool in_part;
    bool dropped;
    bool beyond_single = false;
  };
  std::vector<Note> notes;
  std::vector<std::pair<long long, std::string>> why_not;  // (point in the share, reason)
  long long bad_line = -1;  // index in the block of a line refused
  std::string why;
  std::string clean;
  std::vector<std::string_view> fields;
};

// The lines of a chunk as the threads found them in its ranges: line i of
// the chunk is line i - at[r] of range r, where at[r] <= i < at[r + 1].
struct ChunkLines {
  const LinesFound* found;
  const size_t* at;
  size_t ranges;
  // f(i, line) for the lines i in [lo, hi) in their order, until f gives
  // false.
  template <class F>
  void Each(size_t lo, size_t hi, F f) const {
    size_t r = static_cast<size_t>(std::upper_bound(at, at + ranges + 1, lo) - at) - 1;
    for (size_t i = lo; i < hi; ++r) {
      const std::vector<std::string_view>& lines = found[r].lines;
      for (; i < hi && i < at[r + 1]; ++i)
        if (!f(i, lines[i - at[r]])) return;
    }
  }
};

// Blanks and separators only: nothing of a free-format line is left.
bool Rest(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return c == ' ' || c == ',' || c == ':' || c == '=' || c == '#'; });
}

}  // namespace

template <Precision P>
bool DataReader::ReadAll(const std::vector<int>& keep, engine::Workers& workers, DataSet* out,
                         Progress* progress, std::string* error) {
  constexpr bool kWide = P == Precision::kExtended;
  using T = std::conditional_t<kWide, Quad, float>;
  const T kNone = static_cast<T>(std::numeric_limits<float>::quiet_NaN());
  const int ncols = columns_;
  const size_t width = static_cast<size_t>(ncols);
  std::vector<char> kept(width + 1, 0);
  for (const int c : keep) kept[static_cast<size_t>(c)] = 1;
  std::vector<std::vector<T>> columns(width + 1);
  // The shares of a round, in two sets used by turns.
  const size_t per_set = static_cast<size_t>(workers.threads()) * 4;
  std::vector<Share<T>> shares(per_set * 2);
  // The columns' statistics: in single precision running sums, in
  // extended precision the exact sums of each share (wide_parts[share][column])
  // joined at the end, and the smallest and largest joined after every
  // round. A share's sums (an exact sum is 16 KiB) are made with the first
  // round that uses the share: a small input makes only those of the few
  // shares it uses.
  std::vector<SingleSums> single(kWide ? 0 : width + 1);
  std::vector<long long> zeros(width + 1, 0);  // the 0.0s of short lines, by column
  std::vector<WideSums> wide(kWide ? width + 1 : 0);
  std::vector<std::unique_ptr<WideSums[]>> wide_parts(kWide ? per_set : 0);
  std::vector<long long> wide_zeros(kWide ? per_set * (width + 1) : 0);
  long long points = 0;
  long long handed = 0;  // with a block hook, the points handed on so far
  Reading& reading = out->reading;
  for (const long long l : headings_.lines) reading.passed_over.Add(l);
  reading.passed_over.count = headings_.count;
  reading.beyond_single = headings_beyond_;
  reading.rows_read = headings_.count;

  // The row rule on a point's values (found of them read, the rest 0):
  // kPoint to keep it, kUndefined or kZeroWeight to leave it out, or a
  // refusal with *why.
  const RowRule& rule = rule_;
  const bool ruled = !every_row_ && (rule.y > 0 || rule.weight > 0);
  auto check = [&](const T* row, size_t found, std::string* why) -> std::optional<Kind> {
    auto value = [&](int c) {
      return static_cast<size_t>(c) <= found ? row[c - 1] : T(0.0f);
    };
    if (rule.weight > 0) {
      const T w = value(rule.weight);
      const bool sigma = rule.kind == WeightKind::kSigma;
      if (sigma ? !(w > T(0.0f)) : w < T(0.0f)) {
        *why = (sigma ? "the sigma " : "the weight ") + Shortest(static_cast<double>(w)) +
               " of column " + std::to_string(rule.weight) +
               (names_[static_cast<size_t>(rule.weight)].empty()
                    ? std::string()
                    : " (" + names_[static_cast<size_t>(rule.weight)] + ")") +
               (sigma ? " is not above 0" : " is negative");
        return std::nullopt;
      }
      if (!sigma && w == T(0.0f)) return Kind::kZeroWeight;
    }
    if (rule.y > 0 && !Defined(rule.transform, value(rule.y))) {
      if (missing_ == Missing::kLeaveOut) return Kind::kUndefined;
      *why = rule.transformed + " is not defined at " +
             Shortest(static_cast<double>(value(rule.y))) + " and --missing=error refuses it";
      return std::nullopt;
    }
    return Kind::kPoint;
  };

  // One line into the share: a point, a line passed over or left out, or a
  // refusal (false).
  auto take = [&](std::string_view line, Share<T>& sh, size_t index,
                  long long number) -> bool {
    const size_t at = sh.rows.size();
    // The row rule on the point from at: false to refuse it, else true with
    // *stays saying whether it stays a point.
    auto ruled_out = [&](size_t found, bool* stays) {
      *stays = true;
      if (!ruled) return true;
      std::string why;
      const std::optional<Kind> k = check(sh.rows.data() + at, found, &why);
      if (!k) {
        sh.bad_line = static_cast<long long>(index);
        sh.why = why;
        return false;
      }
      if (*k == Kind::kPoint) return true;
      *stays = false;
      sh.rows.resize(at);
      sh.notes.push_back({index, *k, false, false});
      return true;
    };
    // A point of the values from at.
    auto point = [&]() {
      sh.start.push_back(at);
      sh.found.push_back(static_cast<int>(sh.rows.size() - at));
      ++sh.points;
      return true;
    };
    auto unusable = [&](std::string reason) {
      sh.rows.resize(at);
      sh.rows.resize(at + width, kNone);
      sh.why_not.emplace_back(sh.points, "line " + std::to_string(number) + ": " + reason);
      return point();
    };
    if (table_) {
      if (Blank(line)) return true;
      ++sh.rows_read;
      sh.rows.resize(at + width, kNone);
      T* row = sh.rows.data() + at;
      const std::string_view body = trailing_ ? WithoutTrailing(line, delimiter_) : line;
      // Most rows are plain numbers only: they are read in one pass (then
      // the row rule as below), every other row by the rules below.
      if (ReadPlainRow(body, delimiter_, width, row)) {
        bool stays = true;
        if (!ruled_out(width, &stays)) return false;
        return stays ? point() : true;
      }
      Split(body, delimiter_, &sh.fields);
      if (sh.fields.size() != width) {
        std::string why = std::to_string(sh.fields.size()) +
                          (sh.fields.size() == 1 ? " field" : " fields") +
                          " where the header names " + std::to_string(ncols);
        if (every_row_) return unusable(why);
        sh.bad_line = static_cast<long long>(index);
        sh.why = why;
        return false;
      }
      bool missing = false;
      for (size_t c = 0; c < width; ++c) {
        float f = 0.0f;
        Quad q = 0;
        std::string_view text;
        const Field k = ReadField(sh.fields[c], P, &f, &q, &text);
        if (k == Field::kNumber) {
          if constexpr (kWide)
            row[c] = q;
          else
            row[c] = f;
          continue;
        }
        if (!kept[c + 1]) continue;  // a column the model does not use never matters
        const std::string& name = names_[c + 1];
        std::string why;
        if (k == Field::kMissing && ruled && static_cast<int>(c) + 1 == rule.weight) {
          sh.bad_line = static_cast<long long>(index);
          sh.why = "column " + std::to_string(c + 1) + (name.empty() ? "" : " (" + name + ")") +
                   " has a missing weight" + (text.empty() ? "" : " (" + Echo(text) + ")");
          return false;
        }
        if (k == Field::kMissing) {
          if (!every_row_ && missing_ == Missing::kLeaveOut) {
            missing = true;
            continue;
          }
          why = "column " + std::to_string(c + 1) + (name.empty() ? "" : " (" + name + ")") +
                " has a missing value" + (text.empty() ? "" : " (" + Echo(text) + ")");
          if (!every_row_) why += " and --missing=error refuses it";
        } else {
          why = FieldMessage(k, static_cast<int>(c) + 1, name, text, P, delimiter_);
        }
        if (every_row_) return unusable(why);
        sh.bad_line = static_cast<long long>(index);
        sh.why = why;
        return false;
      }
      if (missing) {
        sh.rows.resize(at);
        sh.notes.push_back({index, Kind::kLeftOut, false, false});
        return true;
      }
      bool stays = true;
      if (!ruled_out(width, &stays)) return false;
      if (!stays) return true;
    } else {
      // Most lines are plain numbers between blanks: they are read in one
      // pass (then the row rule as below), every other line by the scanner.
      sh.rows.resize(at + width);
      if (ReadFreeRow(line, width, sh.rows.data() + at)) {
        ++sh.rows_read;
        bool stays = true;
        if (!ruled_out(width, &stays)) return false;
        return stays ? point() : true;
      }
      sh.rows.resize(at);
      const bool dropped = Clean(line, &sh.clean);
      if (Blank(sh.clean)) return true;
      ++sh.rows_read;
      const char* base = sh.clean.data();
      const ScanResult r = ScanFields(
          base, static_cast<int>(sh.clean.size()), ncols,
          [&](int k, const ScanField& f) {
            sh.rows.resize(at + static_cast<size_t>(k) - 1, T(0.0f));  // empty fields before it
            if constexpr (kWide)
              sh.rows.push_back(QuadOfField(base, f));
            else
              sh.rows.push_back(f.value);
          },
          ExponentLimit(P));
      if (r.ierr != 0) {  // not a point: a heading or a remark
        // In single precision, a line that is a point in extended precision
        // holds a number beyond the single range.
        const bool beyond =
            !kWide && ScanFields(
                          base, static_cast<int>(sh.clean.size()), ncols,
                          [](int, const ScanField&) {}, kWideExponent)
                              .ierr == 0;
        if (every_row_)
          return unusable(beyond ? "a number beyond the single-precision range"
                                 : "the line does not read as numbers");
        sh.rows.resize(at);
        sh.notes.push_back({index, Kind::kPassedOver, false, dropped, beyond});
        return true;
      }
      const bool in_part =
          r.last < ncols || !Rest(std::string_view(sh.clean).substr(static_cast<size_t>(r.npos)));
      if (every_row_ && in_part) return unusable("the line is read only in part");
      if constexpr (kWide) {
        for (size_t c = 0; at + c < sh.rows.size(); ++c)
          if (!std::isfinite(static_cast<double>(sh.rows[at + c]))) {
            sh.bad_line = static_cast<long long>(index);
            sh.why = "value " + std::to_string(c + 1) +
                     " is out of range (beyond +-1.7976931348623157E+308)";
            return false;
          }
      }
      bool stays = true;
      if (!ruled_out(sh.rows.size() - at, &stays)) return false;
      if (!stays) return true;
      if (in_part || dropped) sh.notes.push_back({index, Kind::kPoint, in_part, dropped});
    }
    return point();
  };

  // A round's points go to the kept columns, and in extended precision to
  // each share's sums, while the next round is parsed: the round's shares
  // stay as they are until then (two sets of shares, used by turns).
  // pend_set: the shares still to be added, from point pend_offset[t] of
  // the columns, which begin at pend_to[c] while they are added.
  std::vector<size_t> kept_columns;
  for (size_t c = 1; c <= width; ++c)
    if (kept[c]) kept_columns.push_back(c);
  const Share<T>* pend_set = nullptr;
  size_t pend_tasks = 0;
  std::vector<size_t> pend_offset;
  std::vector<T*> pend_to(width + 1, nullptr);
  // A share's points are taken kFillRows at a time: a block of whole rows
  // (every value read, the rows one after another) a column at a time, so
  // that the block stays in cache while its columns are taken, each column
  // is written in one run, and a column's extremes stay in registers; a
  // block with a short line row by row.
  constexpr size_t kFillRows = 256;
  auto fill_share = [&](size_t t) {
    const Share<T>& sh = pend_set[t];
    WideSums* part = kWide ? wide_parts[t].get() : nullptr;
    if constexpr (kWide)
      for (size_t c = 1; c <= width; ++c) part[c].ResetRange();
    std::vector<T*> to(width + 1, nullptr);  // the kept columns from the share's first point
    for (size_t c = 1; c <= width; ++c)
      if (pend_to[c]) to[c] = pend_to[c] + pend_offset[t];
    const size_t taken = static_cast<size_t>(sh.points);
    for (size_t from = 0; from < taken; from += kFillRows) {
      const size_t end = std::min(taken, from + kFillRows);
      const size_t first = sh.start[from];
      bool whole = true;
      for (size_t i = from; i < end && whole; ++i)
        whole = static_cast<size_t>(sh.found[i]) == width && sh.start[i] == first + (i - from) * width;
      if (whole) {
        const T* rows = sh.rows.data() + first;
        for (size_t c = 0; c < width; ++c) {
          T* copy = to[c + 1] ? to[c + 1] + from : nullptr;
          if constexpr (kWide) {
            part[c + 1].AddColumn(rows + c, width, end - from, copy);
          } else if (copy) {
            for (size_t k = 0; k < end - from; ++k) copy[k] = rows[c + k * width];
          }
        }
        continue;
      }
      for (size_t i = from; i < end; ++i) {
        const size_t found = static_cast<size_t>(sh.found[i]);
        const T* row = sh.rows.data() + sh.start[i];
        for (size_t c = 0; c < width; ++c) {
          const T v = c < found ? row[c] : T(0.0f);  // a 0.0 after a short line
          if (to[c + 1]) to[c + 1][i] = v;
          if constexpr (kWide) {
            if (c >= found)
              ++wide_zeros[t * (width + 1) + c + 1];
            else
              part[c + 1].Add(v);  // a NaN is passed over
          }
        }
      }
    }
  };
  // The running sums of single precision in the order of the points, each
  // column's apart, over the pending shares: the columns in ranges of three
  // (more a range when there are fewer threads than ranges); within a range
  // the columns' sums are independent chains of operations that overlap, so
  // that three take about the time of one while each range reads the rows
  // once. A range adds into its own copies, written back at its end:
  // neighbouring columns' sums share a cache line, and threads that wrote
  // it by turns at every point would pass it to and fro.
  const size_t sum_ranges =
      kWide ? 0 : std::min((width + 2) / 3, static_cast<size_t>(workers.threads()));
  auto running_sums = [&](size_t r) {
    if constexpr (!kWide) {
      const size_t lo = width * r / sum_ranges;
      const size_t hi = width * (r + 1) / sum_ranges;
      std::vector<SingleSums> sums(single.begin() + static_cast<std::ptrdiff_t>(lo + 1),
                                   single.begin() + static_cast<std::ptrdiff_t>(hi + 1));
      std::vector<long long> short_by(hi - lo, 0);
      for (size_t t = 0; t < pend_tasks; ++t) {
        const Share<T>& sh = pend_set[t];
        for (size_t i = 0; i < static_cast<size_t>(sh.points); ++i) {
          const size_t found = static_cast<size_t>(sh.found[i]);
          const T* row = sh.rows.data() + sh.start[i];
          for (size_t c = lo; c < hi; ++c) {
            if (found <= c)
              ++short_by[c - lo];
            else if (!IsNan(row[c]))
              sums[c - lo].Add(row[c]);
          }
        }
      }
      for (size_t c = lo; c < hi; ++c) {
        single[c + 1] = sums[c - lo];
        zeros[c + 1] += short_by[c - lo];
      }
    }
  };
  // The pending shares' jobs, first the running sums, then the fills; the
  // columns' places taken just before the jobs run, as the columns may
  // have moved since their round (the room reserved for a file).
  auto pending_jobs = [&]() {
    if (pend_set == nullptr) return size_t{0};
    for (const size_t c : kept_columns) pend_to[c] = columns[c].data();
    return sum_ranges + pend_tasks;
  };
  auto pending_job = [&](size_t job) {
    if (job < sum_ranges)
      running_sums(job);
    else
      fill_share(job - sum_ranges);
  };
  // After the pending shares' jobs: in extended precision the smallest and
  // largest in the order of the shares (the first of equal values stays, as
  // -0 and +0 are).
  auto pending_done = [&]() {
    if (pend_set == nullptr) return;
    if constexpr (kWide)
      for (size_t t = 0; t < pend_tasks; ++t)
        for (size_t c = 1; c <= width; ++c) wide[c].TakeRange(wide_parts[t][c]);
    pend_set = nullptr;
  };
  auto flush = [&]() {
    workers.Run(static_cast<engine::Index>(pending_jobs()),
                [&](engine::Index job) { pending_job(static_cast<size_t>(job)); });
    pending_done();
  };
  size_t rounds = 0;

  // A round of lines, parsed in shares side by side, then added in order.
  auto round = [&](const ChunkLines& lines, size_t from, size_t n, long long first_line) -> bool {
    Share<T>* const set = shares.data() + (rounds++ % 2) * per_set;
    const size_t tasks = std::min(per_set, std::max<size_t>(1, n / 256));
    if constexpr (kWide)
      for (size_t t = 0; t < tasks; ++t)
        if (!wide_parts[t]) wide_parts[t] = std::make_unique<WideSums[]>(width + 1);
    // While the lines are parsed, the last round's points are added, and
    // the kept columns grow to room for as many points as there are lines
    // (each column on its own thread: the new room is written with zeros, a
    // large part of the round's memory traffic), where that needs no new
    // memory, or they have none yet.
    const size_t base = static_cast<size_t>(points - handed);
    const bool grow_early =
        !kept_columns.empty() &&
        ((columns[kept_columns[0]].empty() && pend_set == nullptr) ||
         base + n <= columns[kept_columns[0]].capacity());
    const size_t grows = grow_early ? kept_columns.size() : 0;
    const size_t pending = pending_jobs();
    workers.Run(static_cast<engine::Index>(grows + pending + tasks), [&](engine::Index job) {
      size_t t = static_cast<size_t>(job);
      if (t < grows) {
        columns[kept_columns[t]].resize(base + n);
        return;
      }
      t -= grows;
      if (t < pending) {
        pending_job(t);
        return;
      }
      t -= pending;
      Share<T>& sh = set[t];
      const size_t lo = from + n * t / tasks;
      const size_t hi = from + n * (t + 1) / tasks;
      // A line gives at most one value a column: room for them all at once,
      // so that the rows do not grow by doubling.
      sh.rows.clear();
      sh.rows.reserve((hi - lo) * width);
      sh.start.clear();
      sh.found.clear();
      sh.points = 0;
      sh.rows_read = 0;
      sh.notes.clear();
      sh.why_not.clear();
      sh.bad_line = -1;
      lines.Each(lo, hi, [&](size_t index, std::string_view line) {
        return take(line, sh, index, first_line + static_cast<long long>(index));
      });
    });
    pending_done();
    for (size_t t = 0; t < tasks; ++t)
      if (set[t].bad_line >= 0) {
        *error = display_ + ":" + std::to_string(first_line + set[t].bad_line) + ": " + set[t].why;
        return false;
      }
    // Each share's points go to their place in the kept columns side by
    // side with the other shares', with the next round.
    pend_offset.assign(tasks + 1, base);
    for (size_t t = 0; t < tasks; ++t)
      pend_offset[t + 1] = pend_offset[t] + static_cast<size_t>(set[t].points);
    const size_t size = pend_offset[tasks];
    if (!grow_early || size > base + n)
      workers.Run(static_cast<engine::Index>(kept_columns.size()),
                  [&](engine::Index c) { columns[kept_columns[static_cast<size_t>(c)]].resize(size); });
    // Without the room of the lines that were no points.
    for (const size_t c : kept_columns) columns[c].resize(size);
    pend_set = set;
    pend_tasks = tasks;
    for (size_t t = 0; t < tasks; ++t) {
      const Share<T>& sh = set[t];
      for (const auto& note : sh.notes) {
        const long long number = first_line + static_cast<long long>(note.index);
        if (note.kind == Kind::kLeftOut) reading.left_out.Add(number);
        if (note.kind == Kind::kPassedOver) reading.passed_over.Add(number);
        if (note.kind == Kind::kUndefined) reading.undefined.Add(number);
        if (note.kind == Kind::kZeroWeight) reading.zero_weight.Add(number);
        if (note.in_part) reading.in_part.Add(number);
        if (note.dropped) reading.bytes_dropped.Add(number);
        if (note.beyond_single) reading.beyond_single.Add(number);
      }
      for (const auto& [p, why] : sh.why_not) out->why_not.emplace_back(points + p, why);
      reading.rows_read += sh.rows_read;
      points += sh.points;
    }
    if (progress) progress->Points(points);
    return true;
  };

  // A block of lines, in rounds of a bounded number of values.
  const size_t round_values =
      std::min(kRoundValues, static_cast<size_t>(workers.threads()) * kRoundValuesPerThread);
  const size_t per_round = std::max<size_t>(1, round_values / std::max<size_t>(1, width));
  auto block = [&](const ChunkLines& lines, long long first_line) -> bool {
    const size_t n = lines.at[lines.ranges];
    // Room in the kept columns for every line of the block, so that its
    // rounds do not grow them by copies (between the runs of the threads,
    // which take the columns' places afresh).
    const size_t room = static_cast<size_t>(points - handed) + n;
    for (const size_t c : kept_columns)
      if (columns[c].capacity() < room) columns[c].reserve(std::max(room, 2 * columns[c].capacity()));
    for (size_t at = 0; at < n; at += per_round)
      if (!round(lines, at, std::min(per_round, n - at), first_line)) return false;
    return true;
  };

  // With a block hook, the points read since the last call handed to it.
  auto hand_on = [&]() -> bool {
    if (!sink_ || points == handed) return true;
    flush();
    DataSet blk;
    blk.columns = ncols;
    blk.names = names_;
    blk.named = table_;
    blk.points = points - handed;
    if constexpr (kWide) {
      blk.wide.points = blk.points;
      blk.wide.col = std::move(columns);
    } else {
      blk.single = std::move(columns);
    }
    columns.assign(width + 1, {});
    for (auto& [p, why] : out->why_not) blk.why_not.emplace_back(p - handed, std::move(why));
    out->why_not.clear();
    handed = points;
    return sink_(&blk, error);
  };

  // The line read ahead by Open, then the rest chunk by chunk. The lines of
  // a chunk are found side by side in ranges of its bytes, each range
  // taking the lines that begin in it, and joined in the ranges' order; the
  // first range that met a byte 26 or a line too long ends the lines there.
  if (have_first_) {
    LinesFound first;
    first.lines.emplace_back(first_point_);
    const size_t one[] = {0, 1};
    if (!block(ChunkLines{&first, one, 1}, first_point_line_)) return false;
  }
  std::vector<LinesFound> found(static_cast<size_t>(workers.threads()));
  std::vector<size_t> at(found.size() + 1, 0);
  bool sized = false;
  for (;;) {
    const long long before = lines_.line_number();
    Chunk chunk;
    const LineReader::Status st = lines_.NextChunk(&chunk);
    if (st == LineReader::kEnd) break;
    if (st != LineReader::kLine) {
      *error = ReadFailure(st);
      return false;
    }
    const size_t ranges =
        std::min(found.size(), std::max<size_t>(1, chunk.size() / kRangeBytes));
    workers.Run(static_cast<engine::Index>(ranges), [&](engine::Index r) {
      const size_t k = static_cast<size_t>(r);
      FindLines(chunk, chunk.size() * k / ranges, chunk.size() * (k + 1) / ranges,
                lines_.max_line(), &found[k]);
    });
    size_t used = ranges;  // the ranges whose lines are the file's
    bool ended = false;
    bool too_long = false;
    for (size_t r = 0; r < ranges; ++r) {
      at[r + 1] = at[r] + found[r].lines.size();
      if (found[r].ended || found[r].too_long) {
        used = r + 1;
        ended = found[r].ended;
        too_long = found[r].too_long;
        break;
      }
    }
    const size_t n = at[used];
    const ChunkLines lines{found.data(), at.data(), used};
    lines_.Took(static_cast<long long>(n), ended);
    if (!sized && !sink_ && n > 0) {
      // A file of known size, all kept: room in the kept columns for as many points
      // as it has lines at the first chunk's bytes a line, and a few more,
      // so that they do not grow by copies. A wrong guess costs a growth.
      sized = true;
      const long long size = lines_.size_hint();
      size_t r = used - 1;
      while (found[r].lines.empty()) --r;  // n > 0: some range has lines
      const std::string_view last = found[r].lines.back();
      const size_t bytes = static_cast<size_t>(last.data() + last.size() - chunk.data()) + 1;
      if (size > 0) {
        const size_t guess = static_cast<size_t>(static_cast<double>(size) / static_cast<double>(bytes) *
                                                 static_cast<double>(n) * 1.02) + 64;
        for (size_t c = 1; c <= width; ++c)
          if (kept[c]) columns[c].reserve(guess);
      }
    }
    if (!block(lines, before + 1) || !hand_on()) return false;
    if (too_long) {
      *error = ReadFailure(LineReader::kTooLong);
      return false;
    }
  }
  flush();
  if (!hand_on()) return false;
  have_first_ = false;
  first_point_.clear();

  out->points = points;
  out->stats.assign(width + 1, ColumnStats{});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (size_t c = 1; c <= width; ++c) {
    if constexpr (kWide) {
      WideSums& w = wide[c];
      for (size_t t = 0; t < per_set; ++t) {
        zeros[c] += wide_zeros[t * (width + 1) + c];
        if (!wide_parts[t]) continue;  // a share never filled
        const WideSums& part = wide_parts[t][c];
        w.s.Merge(part.s);
        w.q.Merge(part.q);
        w.n += part.n;
      }
      w.AddZeros(zeros[c]);
      out->stats[c] = w.n > 0 ? w.Stats() : ColumnStats{nan, nan, nan, nan};
    } else {
      single[c].AddZeros(zeros[c]);
      out->stats[c] = single[c].n > 0 ? single[c].Stats() : ColumnStats{nan, nan, nan, nan};
    }
  }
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
  engine::Workers workers(std::max(1, threads));
  return Read(keep, precision, &workers, progress, out, error);
}

bool DataReader::Read(const std::vector<int>& keep, Precision precision,
                      engine::Workers* workers, Progress* progress, DataSet* out,
                      std::string* error) {
  *out = DataSet{};
  out->columns = columns_;
  out->names = names_;
  out->named = table_;
  error->clear();
  return precision == Precision::kSingle
             ? ReadAll<Precision::kSingle>(keep, *workers, out, progress, error)
             : ReadAll<Precision::kExtended>(keep, *workers, out, progress, error);
}

}  // namespace velto::batch
