// SPDX-License-Identifier: MIT
// The batch program's data reader: the two forms, the line rules, the values
// in both precisions, and the refusals with their line numbers.
#include "batch/data_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "batch/byte_source.h"
#include "batch/line_reader.h"
#include "batch/number_format.h"
#include "batch/quad_number.h"
#include "engine/column_stats.h"
#include "engine/exact_sum.h"
#include "engine/quad_math.h"
#include "input/scan_fields.h"
#include "input/scanum.h"
#include "support/temp_dir.h"
#include "support/txfile_model.h"

namespace velto::batch {
namespace {

using engine::Quad;

struct Read {
  bool ok = false;
  std::string error;
  DataSet data;
};

// Reads bytes as a file, keeping every column.
Read ReadBytes(const std::string& bytes, Precision p) {
  TempDir dir;
  dir.Write("data", bytes);
  Read r;
  DataReader reader;
  if (!reader.Open((dir.path() / "data").string(), &r.error)) return r;
  std::vector<int> all;
  for (int c = 1; c <= reader.columns(); ++c) all.push_back(c);
  r.ok = reader.Read(all, p, 3, nullptr, &r.data, &r.error);
  return r;
}

std::vector<float> SingleColumn(const DataSet& d, int c) {
  return d.single[static_cast<size_t>(c)];
}

// What the interactive scanner gives for a line, blank-filled to 128 as its
// reader passes lines.
std::vector<float> Scanum(const std::string& line, int nmax, int16_t* ierr) {
  std::string text = line;
  text.resize(128, ' ');
  std::vector<float> v(static_cast<size_t>(nmax));
  int16_t npos = 0;
  SCANUM(text.data(), 128, &npos, v.data(), static_cast<int16_t>(nmax), ierr);
  return v;
}

TEST(DataReader, FreeFormatPassesOverTextAndTakesTheColumnsFromTheFirstPoint) {
  // A title with a comma, a heading, a remark, blank lines; the separators
  // and repeats of the interactive scanner; every kind of line end.
  const std::string file =
      "Vapour pressure, rig 4\r\n"
      "   T (K)     P (kPa)    ln P\n"
      "\n"
      "280 32.8597 3.49225\r"
      "285,46.1688,3.83230\r\n"
      "-- thermostat recalibrated here --\n"
      "290:63.8206=4.15608\n"
      "2*1.5 7\n"
      "300 9\n"             // short: the third value is 0.0
      "301 1 2 trailing\n"  // what follows the third value is not looked at
      "310\t4\t5";          // a tab reads as a blank; no line end at the end
  const Read r = ReadBytes(file, Precision::kSingle);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.data.columns, 3);
  EXPECT_EQ(r.data.points, 7);
  EXPECT_EQ(SingleColumn(r.data, 1), (std::vector<float>{280, 285, 290, 1.5f, 300, 301, 310}));
  EXPECT_EQ(SingleColumn(r.data, 3)[3], 7.0f);
  EXPECT_EQ(SingleColumn(r.data, 3)[4], 0.0f);
  EXPECT_EQ(SingleColumn(r.data, 3)[6], 5.0f);
  EXPECT_EQ(r.data.Label(2), "X2");
}

TEST(DataReader, SingleValuesAreTheInteractiveScannersBitForBit) {
  const std::vector<std::string> lines = {
      "0.1 0.2 0.3",
      "3.14159265358979 2.718281828459045 1.4142135623730951",
      "1e-38 3.4e38 -1.17549435E-38",
      "123456789012 .000001 -0.000123456",
      "- .5 +7 1.5e+3",
      "16777217 16777219 0.30000001192092896",
      "9.999999E-5 1.0000001 99999.995",
  };
  std::string file;
  for (const std::string& l : lines) file += l + "\n";
  const Read r = ReadBytes(file, Precision::kSingle);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.data.points, static_cast<long long>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    int16_t ierr = 1;
    const std::vector<float> want = Scanum(lines[i], 3, &ierr);
    ASSERT_EQ(ierr, 0);
    for (int c = 1; c <= 3; ++c)
      EXPECT_EQ(std::bit_cast<uint32_t>(r.data.single[static_cast<size_t>(c)][i]),
                std::bit_cast<uint32_t>(want[static_cast<size_t>(c - 1)]));
  }
}

TEST(DataReader, ExtendedValuesAreTheDecimalsRoundedOnce) {
  const Read r = ReadBytes("0.1 -.5 1e-38\n3.14159265358979323846264338327950288 2*7.25\n",
                           Precision::kExtended);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.data.points, 2);
  const auto& col = r.data.wide.col;
  EXPECT_TRUE(col[1][0] == strtoflt128("0.1", nullptr));
  EXPECT_TRUE(col[2][0] == strtoflt128("-0.5", nullptr));
  EXPECT_TRUE(col[3][0] == strtoflt128("1e-38", nullptr));
  EXPECT_TRUE(col[1][1] == strtoflt128("3.14159265358979323846264338327950288", nullptr));
  EXPECT_TRUE(col[2][1] == strtoflt128("7.25", nullptr));
  EXPECT_TRUE(col[3][1] == strtoflt128("7.25", nullptr));
}

// The exact path of the conversion against libquadmath's, on numbers of
// every length and exponent the scanner takes.
TEST(QuadNumber, ExactPathEqualsTheLibraryOnRandomNumbers) {
  std::mt19937_64 rng(20240611);
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    if (rng() % 4 == 0) text += '-';
    const int digits = 1 + static_cast<int>(rng() % 24);
    const int point = static_cast<int>(rng() % static_cast<unsigned>(digits + 2)) - 1;
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + (rng() % 3 == 0 ? 0 : rng() % 10));
    }
    if (rng() % 2 == 0) {
      text += rng() % 2 ? "E" : "e-";
      text += std::to_string(rng() % 39);
    }
    ScanField f{};
    const ScanResult res = ScanFields(text.data(), static_cast<int>(text.size()), 1,
                                      [&f](int, const ScanField& v) { f = v; });
    ASSERT_EQ(res.ierr, 0) << text;
    const Quad fast = QuadOfField(text.data(), f);
    const Quad slow = strtoflt128(text.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << text;
  }
}

// The integer paths of the conversion against libquadmath's at their
// edges: the largest 19-digit integers, multiples of powers of two (ties of
// m * 5^e at the 113th bit), every exponent of the integer paths and the
// first beyond them, both signs.
TEST(QuadNumber, IntegerPathsEqualTheLibraryAtTheirEdges) {
  std::vector<uint64_t> ms = {1, 3, 5, 7, 9999999999999999999ull, 9999999999999999998ull,
                              1000000000000000000ull, 1844674407370955161ull,
                              (uint64_t{1} << 63) - 1, uint64_t{1} << 63, (uint64_t{1} << 53) + 1};
  for (int j = 0; j < 63; ++j)
    for (const uint64_t odd : {1ull, 3ull, 5ull, 7ull, 9ull, 11ull, 255ull, 65535ull})
      if (odd <= (9999999999999999999ull >> j)) ms.push_back(odd << j);
  std::mt19937_64 rng(7);
  for (int n = 0; n < 2000; ++n) ms.push_back(1 + rng() % 9999999999999999999ull);
  for (const uint64_t m : ms)
    for (int e = -30; e <= 30; ++e)
      for (const bool negative : {false, true}) {
        std::string text = negative ? "-" : "";
        text += std::to_string(m);
        text += 'e';
        text += std::to_string(e);
        const Quad fast = QuadOfDecimal(m, e, negative);
        const Quad slow = strtoflt128(text.c_str(), nullptr);
        ASSERT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << text;
      }
}

// A random decimal number as a table field: every length, point place and
// exponent up to max_exponent, and zeros of both signs.
std::string RandomNumber(std::mt19937_64& rng, unsigned max_exponent) {
  std::string text;
  if (rng() % 3 == 0) text += rng() % 2 ? '-' : '+';
  const int digits = 1 + static_cast<int>(rng() % 22);
  const int point = static_cast<int>(rng() % static_cast<unsigned>(digits + 2)) - 1;
  const bool zero = rng() % 10 == 0;
  for (int d = 0; d < digits; ++d) {
    if (d == point) text += '.';
    text += static_cast<char>('0' + (zero || rng() % 3 == 0 ? 0 : rng() % 10));
  }
  if (rng() % 3 == 0) {
    text += rng() % 2 ? "E" : "e-";
    text += std::to_string(rng() % (max_exponent + 1));
  }
  return text;
}

// The one-pass reading of plain rows gives the bits of the general rules
// (taken for the same rows with blanks around the fields), in both
// precisions, and the columns' smallest and largest values are those of
// IEEE comparisons.
TEST(DataReader, PlainRowsReadAsTheGeneralRulesReadThem) {
  std::mt19937_64 rng(19);
  for (const Precision p : {Precision::kSingle, Precision::kExtended}) {
    SCOPED_TRACE(p == Precision::kSingle ? "single" : "extended");
    // Exponents the single range takes (the smallest numbers read as 0),
    // or beyond the exact path's reach.
    const unsigned max_exponent = p == Precision::kSingle ? 15 : 60;
    std::string plain = "a,b,c,d\n";
    std::string spaced = plain;
    for (int row = 0; row < 20000; ++row) {
      for (int c = 0; c < 4; ++c) {
        const std::string v = RandomNumber(rng, max_exponent);
        plain += (c ? "," : "") + v;
        spaced += (c ? ", " : " ") + v + " ";
      }
      plain += '\n';
      spaced += '\n';
    }
    const Read a = ReadBytes(plain, p);
    const Read b = ReadBytes(spaced, p);
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(a.data.points, b.data.points);
    EXPECT_GT(a.data.reading.passed_over.count + a.data.points, 0);
    for (int c = 1; c <= 4; ++c) {
      const size_t k = static_cast<size_t>(c);
      Quad lo = 0, hi = 0;
      if (p == Precision::kSingle) {
        ASSERT_EQ(a.data.single[k].size(), b.data.single[k].size());
        EXPECT_EQ(std::memcmp(a.data.single[k].data(), b.data.single[k].data(),
                              a.data.single[k].size() * sizeof(float)),
                  0);
        lo = *std::min_element(a.data.single[k].begin(), a.data.single[k].end());
        hi = *std::max_element(a.data.single[k].begin(), a.data.single[k].end());
      } else {
        const auto& x = a.data.wide.col[k];
        const auto& y = b.data.wide.col[k];
        ASSERT_EQ(x.size(), y.size());
        EXPECT_EQ(std::memcmp(x.data(), y.data(), x.size() * sizeof(Quad)), 0);
        lo = hi = x[0];
        for (const Quad v : x) {
          if (v < lo) lo = v;
          if (v > hi) hi = v;
        }
      }
      EXPECT_EQ(std::memcmp(&a.data.stats[k].min, &lo, sizeof lo), 0) << c;
      EXPECT_EQ(std::memcmp(&a.data.stats[k].max, &hi, sizeof hi), 0) << c;
      EXPECT_EQ(std::bit_cast<uint64_t>(a.data.stats[k].mean),
                std::bit_cast<uint64_t>(b.data.stats[k].mean));
      EXPECT_EQ(std::bit_cast<uint64_t>(a.data.stats[k].sd),
                std::bit_cast<uint64_t>(b.data.stats[k].sd));
    }
  }
}

TEST(DataReader, TableWithNamesIsReadByField) {
  const Read r = ReadBytes(
      "\xEF\xBB\xBF\"T (K)\",\"p, kPa\",\"say \"\"ln\"\"\"\n"
      "280,32.8597,3.49225\n"
      "\n"
      " 285 , \"46.1688\" , 3.8323\r\n",
      Precision::kSingle);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.data.columns, 3);
  EXPECT_EQ(r.data.names, (std::vector<std::string>{"", "T (K)", "p, kPa", "say \"ln\""}));
  EXPECT_EQ(r.data.points, 2);
  EXPECT_EQ(SingleColumn(r.data, 2), (std::vector<float>{32.8597f, 46.1688f}));

  const Read t = ReadBytes("x\ty\n1\t2\n3\t4\n", Precision::kExtended);
  ASSERT_TRUE(t.ok) << t.error;
  EXPECT_EQ(t.data.names, (std::vector<std::string>{"", "x", "y"}));
  EXPECT_EQ(t.data.points, 2);
  EXPECT_TRUE(t.data.wide.col[2][1] == 4);
}

TEST(DataReader, TableRowsThatAreNotNumbersAreRefusedWithTheirLine) {
  const struct {
    const char* bytes;
    const char* error;  // after the file's name
  } cases[] = {
      {"x,y\n1,2\n3,abc\n", ":3: column 2 (y) is not a number: abc"},
      {"x,y\n1,2\n\n3\n", ":4: 1 field where the header names 2"},
      {"x,y\n1,2\n3,4,5\n", ":3: 3 fields where the header names 2"},
      {"x\ty\n1\t2\n3\t4 5\n", ":3: column 2 (y) is not a number: 4 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Read r = ReadBytes(c.bytes, Precision::kSingle);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

TEST(DataReader, AFileWithoutPointsOrThatCannotBeOpenedIsRefused) {
  EXPECT_NE(ReadBytes("just words\nno numbers\n", Precision::kSingle).error.find(": no points"),
            std::string::npos);
  EXPECT_NE(ReadBytes("", Precision::kSingle).error.find(": no points"), std::string::npos);
  DataReader reader;
  std::string error;
  EXPECT_FALSE(reader.Open("/nonexistent/velto/data", &error));
  EXPECT_EQ(error, "/nonexistent/velto/data: No such file or directory");
}

// The blocks of lines are parsed side by side and taken in their order:
// the points and every statistic are the same for any number of threads.
TEST(DataReader, SameWhateverThreads) {
  std::string file = "a remark\n";
  std::mt19937 rng(3);
  for (int i = 0; i < 30000; ++i) {
    file += std::to_string(rng() % 100000) + "." + std::to_string(rng() % 1000) + " " +
            std::to_string(static_cast<int>(rng() % 2000) - 1000) + "e-3\n";
    if (i % 997 == 0) file += "-- a remark --\n";
  }
  TempDir dir;
  dir.Write("data", file);
  for (const Precision p : {Precision::kSingle, Precision::kExtended}) {
    DataSet one, many;
    for (const auto& [threads, out] : {std::pair{1, &one}, std::pair{6, &many}}) {
      DataReader reader;
      std::string error;
      ASSERT_TRUE(reader.Open((dir.path() / "data").string(), &error));
      ASSERT_TRUE(reader.Read({1, 2}, p, threads, nullptr, out, &error)) << error;
    }
    EXPECT_EQ(one.points, 30000);
    EXPECT_EQ(many.points, one.points);
    EXPECT_EQ(many.single, one.single);
    for (size_t c = 1; c <= 2; ++c) {
      EXPECT_EQ(many.stats[c].mean, one.stats[c].mean);
      EXPECT_EQ(many.stats[c].sd, one.stats[c].sd);
      if (p == Precision::kExtended) {
        EXPECT_EQ(std::memcmp(many.wide.col[c].data(), one.wide.col[c].data(),
                              one.wide.col[c].size() * sizeof(Quad)),
                  0);
      }
    }
  }
}

// With a block hook the points arrive in blocks, in their order, as a
// whole read keeps them, and the statistics are the same.
TEST(DataReader, ABlockHookGetsThePointsInOrder) {
  std::string file = "a remark\n";
  std::mt19937 rng(5);
  for (int i = 0; i < 40000; ++i) {
    file += std::to_string(rng() % 100000) + "." + std::to_string(rng() % 1000);
    if (i % 101 != 50) {
      file += ' ';
      file += std::to_string(static_cast<int>(rng() % 2000) - 1000);
      file += "e-3";
    }
    file += "\n";  // every 101st line short: its second value is 0.0
    if (i % 997 == 0) file += "-- a remark --\n";
  }
  TempDir dir;
  dir.Write("data", file);
  for (const Precision p : {Precision::kSingle, Precision::kExtended})
    for (const int threads : {1, 6}) {
      SCOPED_TRACE(threads);
      DataSet whole, streamed;
      std::string error;
      DataReader all;
      ASSERT_TRUE(all.Open((dir.path() / "data").string(), &error));
      ASSERT_TRUE(all.Read({1, 2}, p, threads, nullptr, &whole, &error)) << error;
      // The file's bytes with their size untold, as a pipe's, so that they
      // come in several chunks (a file of known size below 8 MiB is read
      // in one).
      struct Unsized : ByteSource {
        std::unique_ptr<ByteSource> file;
        long Read(char* buf, size_t n) override { return file->Read(buf, n); }
      };
      auto source = std::make_unique<Unsized>();
      int err = 0;
      source->file = OpenFileSource((dir.path() / "data").string(), &err);
      ASSERT_TRUE(source->file) << err;
      DataReader reader;
      ASSERT_TRUE(reader.Open(std::move(source), "data", &error));
      int blocks = 0;
      std::vector<std::vector<float>> single(3);
      std::vector<std::vector<Quad>> wide(3);
      reader.set_block_sink([&](DataSet* b, std::string*) {
        ++blocks;
        for (size_t c = 1; c <= 2; ++c) {
          if (p == Precision::kSingle) {
            EXPECT_EQ(static_cast<long long>(b->single[c].size()), b->points);
            single[c].insert(single[c].end(), b->single[c].begin(), b->single[c].end());
          } else {
            EXPECT_EQ(static_cast<long long>(b->wide.col[c].size()), b->points);
            wide[c].insert(wide[c].end(), b->wide.col[c].begin(), b->wide.col[c].end());
          }
        }
        return true;
      });
      ASSERT_TRUE(reader.Read({1, 2}, p, threads, nullptr, &streamed, &error)) << error;
      EXPECT_GT(blocks, 1);
      EXPECT_EQ(streamed.points, whole.points);
      EXPECT_EQ(streamed.reading.passed_over.lines, whole.reading.passed_over.lines);
      for (size_t c = 1; c <= 2; ++c) {
        if (p == Precision::kSingle) {
          EXPECT_EQ(single[c], whole.single[c]);
        } else {
          ASSERT_EQ(wide[c].size(), whole.wide.col[c].size());
          EXPECT_EQ(std::memcmp(wide[c].data(), whole.wide.col[c].data(),
                                wide[c].size() * sizeof(Quad)),
                    0);
        }
        EXPECT_EQ(streamed.stats[c].mean, whole.stats[c].mean);
        EXPECT_EQ(streamed.stats[c].sd, whole.stats[c].sd);
      }
    }
}

// Single precision statistics are the interactive program's table; extended
// ones are formed from exact sums.
TEST(DataReader, StatisticsOfAColumn) {
  const Read r = ReadBytes("1 5\n2 5\n3 6\n", Precision::kSingle);
  ASSERT_TRUE(r.ok);
  const ColumnStats& s = r.data.stats[1];
  EXPECT_EQ(static_cast<double>(s.min), 1.0);
  EXPECT_EQ(static_cast<double>(s.max), 3.0);
  EXPECT_EQ(s.mean, 2.0);
  EXPECT_EQ(s.sd, 1.0);
  const Read q = ReadBytes("1 5\n2 5\n3 6\n", Precision::kExtended);
  EXPECT_EQ(q.data.stats[1].sd, 1.0);
  EXPECT_DOUBLE_EQ(q.data.stats[2].mean, 16.0 / 3.0);
  // Extended sums are exact: the 1 that a running quadruple sum loses
  // against 1E+40 stays in the average.
  const Read e = ReadBytes("1e40\n1\n-1e40\n", Precision::kExtended);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.data.stats[1].mean, 1.0 / 3.0);
}

// The line rules against the reference model of the interactive reader's
// rules, on random files of the bytes that matter.
TEST(LineReader, LinesAreThoseOfTheReaderRules) {
  const char alphabet[] = {'a', '1', ' ', '\r', '\n', '\t', '\x1a', '\x01', '\xc3'};
  std::mt19937 rng(7);
  TempDir dir;
  for (int n = 0; n < 2000; ++n) {
    std::string bytes;
    const int len = static_cast<int>(rng() % 40);
    for (int i = 0; i < len; ++i) bytes += alphabet[rng() % sizeof alphabet];
    dir.Write("f", bytes);
    LineReader lines;
    ASSERT_EQ(lines.Open((dir.path() / "f").string()), 0);
    std::vector<std::string> got;
    std::string_view line;
    while (lines.Next(&line) == LineReader::kLine) {
      std::string clean;
      for (const char ch : line) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\t')
          clean += ' ';
        else if (c >= 32 && c <= 126)
          clean += ch;
      }
      got.push_back(clean);
    }
    std::vector<std::string> want = ReaderLines(bytes, 64);
    for (std::string& w : want) w.erase(w.find_last_not_of(' ') + 1);
    for (std::string& g : got) g.erase(g.find_last_not_of(' ') + 1);
    ASSERT_EQ(got, want) << testing::PrintToString(bytes);
  }
}

// A line end split between two blocks of the file, and a line longer than
// a block.
TEST(LineReader, LinesCrossTheBlocks) {
  TempDir dir;
  const size_t block = size_t{1} << 22;  // the reader's buffer
  std::string bytes(block - 1, 'x');
  bytes += "\r\n1 2\r\n";
  bytes += std::string(3 * block, 'y') + "\n";
  dir.Write("f", bytes);
  LineReader lines;
  ASSERT_EQ(lines.Open((dir.path() / "f").string()), 0);
  std::string_view line;
  ASSERT_EQ(lines.Next(&line), LineReader::kLine);
  EXPECT_EQ(line.size(), block - 1);
  ASSERT_EQ(lines.Next(&line), LineReader::kLine);
  EXPECT_EQ(line, "1 2");
  ASSERT_EQ(lines.Next(&line), LineReader::kLine);
  EXPECT_EQ(line.size(), 3 * block);
  EXPECT_EQ(lines.Next(&line), LineReader::kEnd);
  EXPECT_EQ(lines.line_number(), 3);
}


// Bytes from memory, given `chunk` at a time (a short read at every call),
// ending in a read error `fail` (an errno value) when it is not 0, or, with
// `zeros`, never ending; with `sized` its size is known, as a file's is, so
// that the reader reads ahead.
class MemorySource : public ByteSource {
 public:
  MemorySource(std::string bytes, size_t chunk, int fail = 0, bool zeros = false,
               bool sized = false)
      : bytes_(std::move(bytes)), chunk_(chunk), fail_(fail), zeros_(zeros), sized_(sized) {}
  long long Size() const override { return sized_ ? static_cast<long long>(bytes_.size()) : -1; }
  long Read(char* buf, size_t n) override {
    if (zeros_) {
      std::memset(buf, 0, n);
      return static_cast<long>(n);
    }
    if (at_ == bytes_.size()) return fail_ != 0 ? -fail_ : 0;
    const size_t k = std::min({n, chunk_, bytes_.size() - at_});
    std::memcpy(buf, bytes_.data() + at_, k);
    at_ += k;
    return static_cast<long>(k);
  }

 private:
  std::string bytes_;
  size_t chunk_;
  int fail_;
  bool zeros_;
  bool sized_;
  size_t at_ = 0;
};

// The lines of bytes by Next, and by NextChunk with every chunk cut into
// `ranges` ranges at random places, their lines found apart and joined in
// order: the same lines, the same end (a byte 26, a line too long) and the
// same line count.
struct LinesRead {
  std::vector<std::string> lines;
  LineReader::Status end = LineReader::kEnd;
  long long count = 0;
  bool operator==(const LinesRead&) const = default;
};
LinesRead ByLine(const std::string& bytes, size_t max_line) {
  LineReader reader;
  reader.set_max_line(max_line);
  reader.Open(std::make_unique<MemorySource>(bytes, 7, 0, false, true));
  LinesRead r;
  std::string_view line;
  while ((r.end = reader.Next(&line)) == LineReader::kLine) r.lines.emplace_back(line);
  r.count = reader.line_number();
  return r;
}
LinesRead ByRanges(const std::string& bytes, size_t max_line, size_t ranges, std::mt19937* rng) {
  LineReader reader;
  reader.set_max_line(max_line);
  reader.Open(std::make_unique<MemorySource>(bytes, 7, 0, false, true));
  LinesRead r;
  Chunk chunk;
  while ((r.end = reader.NextChunk(&chunk)) == LineReader::kLine) {
    std::vector<size_t> cuts = {0, chunk.size()};
    for (size_t k = 1; k < ranges; ++k) cuts.push_back((*rng)() % (chunk.size() + 1));
    std::sort(cuts.begin(), cuts.end());
    long long took = 0;
    bool ended = false;
    bool too_long = false;
    for (size_t k = 0; k + 1 < cuts.size() && !ended && !too_long; ++k) {
      LinesFound found;
      FindLines(chunk, cuts[k], cuts[k + 1], max_line, &found);
      for (const std::string_view l : found.lines) r.lines.emplace_back(l);
      took += static_cast<long long>(found.lines.size());
      ended = found.ended;
      too_long = found.too_long;
    }
    reader.Took(took, ended);
    if (too_long) {
      r.end = LineReader::kTooLong;
      break;
    }
  }
  r.count = reader.line_number();
  return r;
}

// A chunk's lines found in ranges cut anywhere (a CR LF pair, a byte 26 or
// a long line across a cut) are the lines read one by one. Chunks that end
// in a CR: DataReader.ThreadsEndTheReadingAtTheSameLine.
TEST(LineReader, LinesFoundInRangesAreTheLinesReadOneByOne) {
  const char alphabet[] = {'a', '1', ' ', '\r', '\n', '\r', '\n', '\x1a'};
  std::mt19937 rng(11);
  for (int n = 0; n < 3000; ++n) {
    std::string bytes;
    const int len = static_cast<int>(rng() % 48);
    for (int i = 0; i < len; ++i) bytes += alphabet[rng() % (n % 3 == 0 ? 8 : 7)];
    const size_t max_line = 2 + rng() % 8;
    const LinesRead want = ByLine(bytes, max_line);
    for (const size_t ranges : {size_t{1}, size_t{2}, size_t{5}})
      ASSERT_EQ(ByRanges(bytes, max_line, ranges, &rng), want)
          << testing::PrintToString(bytes) << " max " << max_line;
  }
}

// A source of known size is read into a buffer of that size; one that
// tells a size other than the bytes it gives (a file that grows or shrinks
// while it is read) still gives every line, by Next and by NextChunk.
TEST(LineReader, ASizeToldWrongStillGivesEveryLine) {
  struct Told : MemorySource {
    Told(std::string bytes, size_t chunk, long long size)
        : MemorySource(std::move(bytes), chunk, 0, false, true), told(size) {}
    long long Size() const override { return told; }
    long long told;
  };
  std::string bytes;
  std::vector<std::string> want;
  for (int i = 0; i < 20000; ++i) {
    want.push_back(std::to_string(i * 7919) + " " + std::to_string(i));
    bytes += want.back() + (i % 3 == 0 ? "\r\n" : "\n");
  }
  bytes += "last";  // without a line end
  want.emplace_back("last");
  const long long n = static_cast<long long>(bytes.size());
  for (const long long told : {0LL, 1LL, n / 2, n - 1, n, n + 1, 3 * n, 1LL << 30})
    for (const size_t chunk : {size_t{4093}, size_t{1} << 20}) {
      SCOPED_TRACE(std::to_string(told) + " told, read " + std::to_string(chunk) + " at a time");
      LineReader one;
      one.Open(std::make_unique<Told>(bytes, chunk, told));
      std::vector<std::string> got;
      std::string_view line;
      while (one.Next(&line) == LineReader::kLine) got.emplace_back(line);
      EXPECT_EQ(got, want);
      LineReader chunks;
      chunks.Open(std::make_unique<Told>(bytes, chunk, told));
      got.clear();
      Chunk c;
      LineReader::Status st;
      while ((st = chunks.NextChunk(&c)) == LineReader::kLine) {
        LinesFound found;
        FindLines(c, 0, c.size(), kMaxLineBytes, &found);
        for (const std::string_view l : found.lines) got.emplace_back(l);
        chunks.Took(static_cast<long long>(found.lines.size()), found.ended);
      }
      EXPECT_EQ(st, LineReader::kEnd);
      EXPECT_EQ(got, want);
      EXPECT_EQ(chunks.line_number(), static_cast<long long>(want.size()));
    }
}

struct Options {
  Precision precision = Precision::kExtended;
  Missing missing = Missing::kLeaveOut;
  bool every_row = false;
  std::vector<int> keep;  // empty: every column
};
Options InPrecision(Precision p) {
  Options o;
  o.precision = p;
  return o;
}
Options Keeping(std::vector<int> keep, Missing m = Missing::kLeaveOut) {
  Options o;
  o.keep = std::move(keep);
  o.missing = m;
  return o;
}
Options EveryRow() {
  Options o;
  o.every_row = true;
  return o;
}

// Reads bytes through a source, as the file "data".
Read ReadSource(std::unique_ptr<ByteSource> source, const Options& o = {}) {
  Read r;
  DataReader reader;
  reader.set_precision(o.precision);
  reader.set_missing(o.missing);
  reader.set_every_row(o.every_row);
  if (!reader.Open(std::move(source), "data", &r.error)) return r;
  std::vector<int> keep = o.keep;
  if (keep.empty())
    for (int c = 1; c <= reader.columns(); ++c) keep.push_back(c);
  r.ok = reader.Read(keep, o.precision, 3, nullptr, &r.data, &r.error);
  return r;
}

Read ReadText(const std::string& bytes, const Options& o = {}) {
  return ReadSource(std::make_unique<MemorySource>(bytes, 1 << 20), o);
}

double Value(const DataSet& d, int c, size_t i) {
  return d.single.empty() || d.single[static_cast<size_t>(c)].empty()
             ? static_cast<double>(d.wide.col[static_cast<size_t>(c)][i])
             : static_cast<double>(d.single[static_cast<size_t>(c)][i]);
}

// Every missing word, in any case and quoted, leaves its row out when the
// model uses its column, and never matters in another column.
TEST(DataReader, MissingValuesLeaveTheirRowsOut) {
  for (const char* word : {"", " ", "NA", "na", "NaN", "nan", "NAN", "N/A", "n/a", "null", "NULL",
                           ".", "\"NA\"", "\"\""}) {
    SCOPED_TRACE(word);
    const std::string table = std::string("y,x,z\n1,1,5\n") + word + ",2,6\n3,3," + word +
                              "\n4,4,8\n5," + word + ",9\n";
    const Read r = ReadText(table, Keeping({1, 2}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.data.named);
    EXPECT_EQ(r.data.points, 3);  // lines 2, 4 and 5; line 4's z is not used
    EXPECT_EQ(r.data.reading.rows_read, 5);
    EXPECT_EQ(r.data.reading.left_out.count, 2);
    EXPECT_EQ(r.data.reading.left_out.lines, (std::vector<long long>{3, 6}));
    EXPECT_EQ(Value(r.data, 1, 1), 3.0);
    EXPECT_EQ(Value(r.data, 2, 2), 4.0);
    // The statistics of the unused column are of its numbers in the rows used.
    EXPECT_EQ(static_cast<double>(r.data.stats[3].min), 5.0);
    EXPECT_EQ(static_cast<double>(r.data.stats[3].max), 8.0);
    // --missing=error refuses the file at the first.
    const Read e = ReadText(table, Keeping({1, 2}, Missing::kRefuse));
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.error.rfind("data:3: column 1 (y) has a missing value", 0), 0u) << e.error;
    EXPECT_NE(e.error.find("--missing=error"), std::string::npos);
  }
  EXPECT_EQ(ReadingLines(ReadText("y,x\n1,2\nNA,3\n3,4\n").data.reading),
            std::vector<std::string>{
                "1 row left out for a missing value in a column the model uses, at line 3"});
}

// Table or free format comes from the header and the shape of the lines:
// one bad field in the first row is that row's fault, as in any other row.
TEST(DataReader, OneFieldOfTheFirstRowDoesNotDecideTheForm) {
  const struct {
    const char* field;
    long long points;     // with every column kept
    const char* refusal;  // or the start of the message after "data:2: "
  } cases[] = {
      {"", 2, nullptr},
      {"NA", 2, nullptr},
      {"nan", 2, nullptr},
      {"inf", 0, "column 2 (b) is not a number: inf"},
      {"1e39", 3, nullptr},
      {"2D1", 0, "column 2 (b) is not a number: 2D1"},
      {"1+1", 0, "column 2 (b) is not a number: 1+1"},
  };
  for (const auto& c : cases) {
    for (const int row : {1, 2}) {
      SCOPED_TRACE(std::string(c.field) + " in row " + std::to_string(row));
      std::string table = "a,b,c\n";
      for (int i = 1; i <= 3; ++i)
        table += std::to_string(i) + "," + (i == row ? c.field : "7") + ",9\n";
      const Read r = ReadText(table);
      ASSERT_EQ(r.data.names, (std::vector<std::string>{"", "a", "b", "c"})) << r.error;
      if (c.refusal == nullptr) {
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.data.points, c.points);
      } else {
        EXPECT_FALSE(r.ok);
        const std::string head = "data:" + std::to_string(row + 1) + ": " + c.refusal;
        EXPECT_EQ(r.error, head);
      }
      // The same field in a column the model does not use never matters.
      const Read other = ReadText(table, Keeping({1, 3}));
      ASSERT_TRUE(other.ok) << other.error;
      EXPECT_EQ(other.data.points, 3);
    }
  }
  // A header of numbers or missing words only is no header.
  EXPECT_FALSE(ReadText("1,NA\n2,3\n4,5\n").data.named);
  // A delimiter at the end of every line, as spreadsheets write it.
  const Read trailing = ReadText("x,y,\n1,2,\n3,4 ,\n");
  ASSERT_TRUE(trailing.ok) << trailing.error;
  EXPECT_EQ(trailing.data.names, (std::vector<std::string>{"", "x", "y"}));
  EXPECT_EQ(trailing.data.points, 2);
  // One name over one field a line: a table of one column.
  const Read one = ReadText("T\n300\n\n320\n");
  ASSERT_TRUE(one.ok) << one.error;
  EXPECT_EQ(one.data.names, (std::vector<std::string>{"", "T"}));
  EXPECT_EQ(one.data.points, 2);
}

// A byte outside printable ASCII inside a number of a table is refused with
// the line; in free format the scanner drops it, and the line is counted.
TEST(DataReader, BytesOutsideAsciiInNumbers) {
  for (const std::string& field : {std::string("\xE2\x88\x92" "2"), std::string("6\0" "7", 3)}) {
    SCOPED_TRACE(testing::PrintToString(field));
    const Read r = ReadText("x,y\n1,3\n2," + field + "\n3,4\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind("data:3: column 2 (y) holds a byte outside printable ASCII", 0), 0u)
        << r.error;
    EXPECT_TRUE(ReadText("x,y\n1,3\n2," + field + "\n3,4\n", Keeping({1})).ok);
    const Read f = ReadText("1 3\n2 " + field + "\n3 4\n");
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.data.points, 3);
    EXPECT_EQ(f.data.reading.bytes_dropped.lines, std::vector<long long>{2});
  }
}

// Free format keeps the interactive rules, and says which lines it passed
// over or read only in part.
TEST(DataReader, FreeFormatCountsTheLinesItDoesNotReadWhole) {
  std::string file = "a title\n";  // a heading without a digit is not counted
  for (int i = 2; i <= 45; ++i) {
    if (i == 17 || i == 40)
      file += "a remark\n";
    else if (i == 18)
      file += "5 2e39\n";  // an exponent beyond 38 in single precision
    else if (i == 41)
      file += "5 1;5\n";   // read as 5 only: in part
    else if (i == 42)
      file += "\n";
    else if (i == 43)
      file += "5 1O.3\n";  // read as (5, 1)
    else if (i == 44)
      file += "1 2 3\n";   // a third number not looked at
    else
      file += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
  }
  const Read r = ReadText(file, InPrecision(Precision::kSingle));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.data.reading.passed_over.lines, (std::vector<long long>{17, 18, 40}));
  EXPECT_EQ(r.data.reading.in_part.lines, (std::vector<long long>{41, 43, 44}));
  EXPECT_EQ(r.data.points, 44 - 4);  // lines 2..45 less the three passed over and the blank one
  EXPECT_EQ(ReadingLines(r.data.reading),
            (std::vector<std::string>{"3 lines passed over: 17, 18, 40",
                                      "1 of them holds a number beyond the single-precision "
                                      "range (use --precision=extended): 18",
                                      "3 lines read only in part: 41, 43, 44"}));
  // In extended precision 2e39 is a number like any other.
  const Read e = ReadText(file);
  ASSERT_TRUE(e.ok) << e.error;
  EXPECT_EQ(e.data.reading.passed_over.lines, (std::vector<long long>{17, 40}));
}

// Short free-format lines have 0.0 for the numbers they lack: the
// statistics are those of the zeros written out, bit for bit.
TEST(DataReader, ShortLinesAreZerosInTheStatistics) {
  for (const Precision p : {Precision::kSingle, Precision::kExtended}) {
    const Read s = ReadText("-0 0.1 3\n-0\n2.5 -0 7\n-0 ,\n", InPrecision(p));
    const Read z = ReadText("-0 0.1 3\n-0 0 0\n2.5 -0 7\n-0 0 0\n", InPrecision(p));
    ASSERT_TRUE(s.ok && z.ok);
    for (size_t c = 1; c <= 3; ++c) {
      EXPECT_EQ(std::bit_cast<uint64_t>(s.data.stats[c].mean),
                std::bit_cast<uint64_t>(z.data.stats[c].mean));
      EXPECT_EQ(std::bit_cast<uint64_t>(s.data.stats[c].sd),
                std::bit_cast<uint64_t>(z.data.stats[c].sd));
      EXPECT_EQ(static_cast<double>(s.data.stats[c].min), static_cast<double>(z.data.stats[c].min));
    }
  }
}

// The statistics of a column's values as the reader forms them in extended
// precision: the exact sums rounded once, the first of the smallest and of
// the largest values (-0 and +0 count as equal).
ColumnStats ExactStats(const std::vector<Quad>& v) {
  engine::ExactSum s, q;
  Quad lo = std::numeric_limits<double>::infinity();
  Quad hi = -lo;
  for (const Quad x : v) {
    if (x < lo) lo = x;
    if (x > hi) hi = x;
    s.AddWithSquare(x, &q);
  }
  const auto n = static_cast<engine::Index>(v.size());
  return {lo, hi, static_cast<double>(engine::ColumnMean<Quad>(s.Round(), n)),
          static_cast<double>(engine::ColumnStdDev<Quad>(s.Round(), q.Round(), n))};
}

// The kept columns hold the values of the points in their order, and every
// column's statistics are those of its numbers in the points, however the
// rows fall into the blocks taken whole (a table's rows, a free-format
// file's full lines) and those taken row by row (with a short line), at any
// number of threads: a column not kept passes over its missing values, a
// short line has 0.0 in its last columns, and a -0 first in its column
// stays the smallest value.
TEST(DataReader, ColumnsAndStatisticsAreThoseOfTheValuesRead) {
  std::mt19937 rng(11);
  auto quarter = [&rng] { return static_cast<double>(static_cast<int>(rng() % 4001) - 2000) / 4; };
  const int rows = 5000;
  // want[c]: the numbers of column c in the points. A table whose column 3
  // is not kept and misses a value now and then; a free-format file with a
  // short line now and then.
  std::vector<std::vector<Quad>> table_want(4), free_want(4);
  std::string table = "a,b,c\n";
  std::string free;
  for (int i = 0; i < rows; ++i) {
    const double a = quarter(), b = i == 0 ? -0.0 : std::abs(quarter()), c = quarter();
    const bool missing = i % 97 == 5;
    for (const std::string& field :
         {Shortest(a), i == 0 ? std::string("-0") : Shortest(b), missing ? "NA" : Shortest(c)}) {
      table += field;
      table += ',';
    }
    table.back() = '\n';
    table_want[1].push_back(a);
    table_want[2].push_back(b);
    if (!missing) table_want[3].push_back(c);
    const int numbers = i % 301 == 7 || i % 1013 == 500 ? 1 + static_cast<int>(rng() % 2) : 3;
    for (int k = 1; k <= 3; ++k) {
      const double v = k <= numbers ? quarter() : 0.0;
      if (k > 1 && k <= numbers) free += ' ';
      if (k <= numbers) free += Shortest(v);
      free_want[static_cast<size_t>(k)].push_back(v);
    }
    free += "\n";
  }
  for (const bool is_table : {true, false}) {
    const std::vector<std::vector<Quad>>& want = is_table ? table_want : free_want;
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(std::string(is_table ? "table, " : "free format, ") + std::to_string(threads));
      DataReader reader;
      std::string error;
      ASSERT_TRUE(reader.Open(std::make_unique<MemorySource>(is_table ? table : free, 1 << 16),
                              "data", &error));
      DataSet d;
      const std::vector<int> keep = is_table ? std::vector<int>{1, 2} : std::vector<int>{1, 2, 3};
      ASSERT_TRUE(reader.Read(keep, Precision::kExtended, threads, nullptr, &d, &error)) << error;
      ASSERT_EQ(d.points, rows);
      ASSERT_EQ(d.columns, 3);
      for (size_t c = 1; c <= 3; ++c) {
        SCOPED_TRACE(c);
        if (!is_table || c < 3) {
          ASSERT_EQ(d.wide.col[c].size(), want[c].size());
          EXPECT_EQ(std::memcmp(d.wide.col[c].data(), want[c].data(), want[c].size() * sizeof(Quad)),
                    0);
        }
        const ColumnStats expect = ExactStats(want[c]);
        const ColumnStats& got = d.stats[c];
        EXPECT_EQ(std::memcmp(&got.min, &expect.min, sizeof(Quad)), 0) << static_cast<double>(got.min);
        EXPECT_EQ(std::memcmp(&got.max, &expect.max, sizeof(Quad)), 0) << static_cast<double>(got.max);
        EXPECT_EQ(std::bit_cast<uint64_t>(got.mean), std::bit_cast<uint64_t>(expect.mean));
        EXPECT_EQ(std::bit_cast<uint64_t>(got.sd), std::bit_cast<uint64_t>(expect.sd));
      }
      if (is_table) {
        EXPECT_TRUE(std::signbit(static_cast<double>(d.stats[2].min)));
      }
    }
  }
}

// In extended precision every finite double reads as itself, in tables and
// in free format; beyond the double range a number is refused.
TEST(DataReader, TheWholeDoubleRangeInExtendedPrecision) {
  const char* values[] = {"4.9406564584124654E-324", "2.2250738585072009e-308",
                          "2.2250738585072014E-308", "1e-300", "-3.5e38", "1e39",
                          "1.7976931348623157E+308", "-1.7976931348623157e308"};
  std::string table = "x,y\n", free;
  for (size_t i = 0; i < std::size(values); ++i) {
    table += std::to_string(i) + "," + values[i] + "\n";
    free += std::to_string(i) + " " + values[i] + "\n";
  }
  for (const std::string& file : {table, free}) {
    const Read r = ReadText(file);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.data.points, static_cast<long long>(std::size(values)));
    for (size_t i = 0; i < std::size(values); ++i)
      EXPECT_EQ(Value(r.data, 2, i), std::strtod(values[i], nullptr)) << values[i];
  }
  std::string digits(5001, '0');  // a number infinite in quadruple precision
  digits[0] = '1';
  for (const std::string& big : {std::string("1.8e308"), std::string("-1e400"), digits}) {
    const Read t = ReadText("x,y\n1,2\n2," + big + "\n");
    EXPECT_EQ(t.error.rfind("data:3: column 2 (y) holds ", 0), 0u) << t.error;
    EXPECT_NE(t.error.find("out of range"), std::string::npos) << t.error;
    EXPECT_LE(t.error.size(), 200u);  // the field cut short
    const Read f = ReadText("1 2\n2 " + big + "\n");
    EXPECT_EQ(f.error, "data:2: value 2 is out of range (beyond +-1.7976931348623157E+308)");
  }
  // Single precision keeps its range, and says to use extended.
  const Read s = ReadText("x,y\n1,2\n2,1e39\n", InPrecision(Precision::kSingle));
  EXPECT_EQ(s.error,
            "data:3: column 2 (y) holds 1e39, beyond the single-precision range: use "
            "--precision=extended");
}

// Why a file gives no points, with the first line that failed.
TEST(DataReader, NoPointsSaysWhy) {
  const struct {
    std::string bytes;
    Precision precision;
    std::string error;
  } cases[] = {
      {"", Precision::kExtended, "data: no points (the file is empty)"},
      {"only words\n\nhere\n", Precision::kExtended, "data: no points (no line holds a number)"},
      {"title\n1;5\n2;7\n", Precision::kExtended,
       "no line of data reads as numbers: line 2 is `1;5` (with a decimal comma?)"},
      {"1 1e39\n", Precision::kSingle,
       "no line of data reads as numbers: line 1 is `1 1e39` (a number beyond the "
       "single-precision range: use --precision=extended)"},
      {std::string(1, 'x').append(100, '7').append("\n"), Precision::kExtended,
       "no line of data reads as numbers: line 1 is `x" + std::string(59, '7') + "...`"},
      {"x,y\n1,2\n3,abc" + std::string(100, 'c') + "\n", Precision::kExtended,
       "data:3: column 2 (y) is not a number: abc" + std::string(57, 'c') + "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Read r = ReadText(c.bytes, InPrecision(c.precision));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
}

// Read failures through the source: an error ends the reading with its
// message; short reads give the same data as whole ones.
TEST(DataReader, FailuresOfTheSource) {
  std::string file = "x,y\n";
  for (int i = 0; i < 5000; ++i) file += std::to_string(i) + "," + std::to_string(i % 7) + "\n";
  const Read whole = ReadSource(std::make_unique<MemorySource>(file, file.size()));
  ASSERT_TRUE(whole.ok);
  for (const size_t chunk : {size_t{1}, size_t{3}, size_t{4097}})
  for (const bool sized : {false, true}) {
    const Read r = ReadSource(std::make_unique<MemorySource>(file, chunk, 0, false, sized));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.data.points, 5000);
    EXPECT_EQ(r.data.wide.col[2].size(), whole.data.wide.col[2].size());
    EXPECT_EQ(std::memcmp(r.data.wide.col[2].data(), whole.data.wide.col[2].data(),
                          5000 * sizeof(Quad)),
              0);
  }
  for (const size_t at : {size_t{0}, size_t{2}, size_t{10}, file.size() / 2})
  for (const bool sized : {false, true}) {
    SCOPED_TRACE(at);
    const Read r =
        ReadSource(std::make_unique<MemorySource>(file.substr(0, at), 7, EIO, false, sized));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::string("data: ") + std::strerror(EIO));
  }
  // After many chunks, some of them read ahead.
  std::string big = file;
  while (big.size() < (size_t{1} << 20)) big += file.substr(4);
  const Read r = ReadSource(std::make_unique<MemorySource>(big, 4096, EIO, false, true));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, std::string("data: ") + std::strerror(EIO));
}

// A line longer than the limit is refused with its number, a line of zero
// bytes without end included; never scanned.
TEST(DataReader, ALineLongerThanTheLimitIsRefused) {
  for (const bool zeros : {false, true}) {
    DataReader reader;
    reader.set_max_line(1000);
    std::string error;
    const std::string file = "1 2\n3 4\n" + std::string(1001, '5') + "\n6 7\n";
    bool ok = reader.Open(std::make_unique<MemorySource>(file, 100, 0, zeros), "data", &error);
    DataSet d;
    if (ok) ok = reader.Read({1, 2}, Precision::kExtended, 2, nullptr, &d, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, std::string("data:") + (zeros ? "1" : "3") +
                         ": the line is longer than 1000 bytes, the longest line velto-fit reads");
  }
  std::string_view line;
  LineReader exact;
  exact.set_max_line(4);
  exact.Open(std::make_unique<MemorySource>("1234\n12345", 2));
  EXPECT_EQ(exact.Next(&line), LineReader::kLine);
  EXPECT_EQ(exact.Next(&line), LineReader::kTooLong);
  EXPECT_EQ(exact.line_number(), 1);
}

// A file of many chunks, its lines found by several threads in ranges of
// each chunk: what ends the reading deep inside it (a refused row, a byte
// 26, a line too long) ends it at the same line for any number of threads,
// and the line numbers in messages count every line before it.
TEST(DataReader, ThreadsEndTheReadingAtTheSameLine) {
  std::string rows;
  for (int i = 1; i < 60000; ++i)  // lines 2 to 60000, CR LF
    rows += std::to_string(i) + "," + std::to_string(i % 7) + (i % 3 == 0 ? ".25\r\n" : "\r\n");
  const size_t at = rows.find("\r\n45000,") + 2;  // line 45001
  const struct {
    std::string insert;  // at the start of line 45001
    long long points;    // -1: refused with `error`
    std::string error;  // after the file's name
  } cases[] = {
      {"", 59999, ""},
      {"\r\n\n", 59999, ""},  // two blank lines: the refusals below are two lines on
      {"\x1a" "1,x\r\n", 45000 - 1, ""},  // nothing after the byte 26 is read
      {"1,x\r\n", -1, ":45001: column 2 (b) is not a number: x"},
      {std::string(1, '\r').append(150, '7').append("\r"), -1,
       ":45002: the line is longer than 100 bytes, the longest line velto-fit reads"},
  };
  TempDir dir;
  const std::string path = (dir.path() / "data").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.insert);
    dir.Write("data", std::string("a,b\r\n").append(rows, 0, at).append(c.insert).append(rows, at));
    for (const int threads : {1, 2, 7}) {
      SCOPED_TRACE(threads);
      DataReader reader;
      reader.set_max_line(100);
      std::string error;
      ASSERT_TRUE(reader.Open(path, &error)) << error;
      DataSet d;
      const bool ok = reader.Read({1, 2}, Precision::kSingle, threads, nullptr, &d, &error);
      EXPECT_EQ(ok, c.points >= 0) << error;
      if (c.points < 0) {
        EXPECT_EQ(error, path + c.error);
        continue;
      }
      ASSERT_EQ(d.points, c.points);
      for (const long long i : {0LL, 29999LL, c.points - 1})
        EXPECT_EQ(d.single[1][static_cast<size_t>(i)], static_cast<float>(i + 1));
      EXPECT_EQ(d.single[2].back(), static_cast<float>(c.points % 7) + (c.points % 3 ? 0 : 0.25f));
      // The running sums over every chunk, in the order of the points.
      for (size_t col = 1; col <= 2; ++col) {
        engine::ColumnSums<float, double> sums;
        for (const float v : d.single[col]) sums.Add(v);
        EXPECT_EQ(static_cast<float>(d.stats[col].max), sums.hi);
        EXPECT_EQ(d.stats[col].mean, static_cast<double>(sums.Mean(c.points)));
        EXPECT_EQ(d.stats[col].sd, static_cast<double>(sums.StdDev(c.points)));
      }
    }
  }
}

// A line longer than the ranges a chunk is cut into (ranges with no line
// of their own) among many short ones.
TEST(DataReader, ALongLineAmongShortOnesForAnyThreads) {
  std::string file;
  for (int i = 0; i < 40000; ++i) {
    if (i == 20000) file += "remark " + std::string(300000, 'r') + "\n";
    file += std::to_string(i) + " 1\n";
  }
  TempDir dir;
  dir.Write("data", file);
  for (const int threads : {1, 7}) {
    SCOPED_TRACE(threads);
    DataReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open((dir.path() / "data").string(), &error)) << error;
    DataSet d;
    ASSERT_TRUE(reader.Read({1, 2}, Precision::kSingle, threads, nullptr, &d, &error)) << error;
    ASSERT_EQ(d.points, 40000);
    EXPECT_EQ(d.reading.passed_over.lines, std::vector<long long>{20001});
    for (size_t i = 0; i < 40000; i += 997) EXPECT_EQ(d.single[1][i], static_cast<float>(i));
  }
}

// The rows of --predict: every one keeps its place, with a reason where it
// cannot be read.
TEST(DataReader, EveryRowKeepsItsPlace) {
  const Read t = ReadText("T\n300\nabc\n\n320\nNA\n", EveryRow());
  ASSERT_TRUE(t.ok) << t.error;
  EXPECT_EQ(t.data.points, 4);
  ASSERT_EQ(t.data.why_not.size(), 2u);
  EXPECT_EQ(t.data.why_not[0],
            (std::pair<long long, std::string>{1, "line 3: column 1 (T) is not a number: abc"}));
  EXPECT_EQ(t.data.why_not[1].first, 3);
  EXPECT_EQ(Value(t.data, 1, 2), 320.0);
  const Read f = ReadText("x z\n1 2\nno\n3\n4 5\n", EveryRow());
  ASSERT_TRUE(f.ok) << f.error;
  EXPECT_EQ(f.data.points, 4);
  ASSERT_EQ(f.data.why_not.size(), 2u);
  EXPECT_EQ(f.data.why_not[0].second, "line 3: the line does not read as numbers");
  EXPECT_EQ(f.data.why_not[1].second, "line 4: the line is read only in part");
}
}  // namespace
}  // namespace velto::batch
