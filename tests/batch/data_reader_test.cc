// The batch program's data reader: the two forms, the line rules, the values
// in both precisions, and the refusals with their line numbers.
#include "batch/data_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "batch/line_reader.h"
#include "batch/quad_number.h"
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
      {"x,y\n1,2\n3,abc\n", ":3: column 2 is not a number: abc"},
      {"x,y\n1,2\n\n3\n", ":4: 1 field where the header names 2"},
      {"x,y\n1,2\n3,4,5\n", ":3: 3 fields where the header names 2"},
      {"x,y\n1,2\n3,\n", ":3: column 2 is not a number: "},
      {"x\ty\n1\t2\n3\t4 5\n", ":3: column 2 is not a number: 4 5"},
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

// Single precision statistics are the interactive program's table.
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

}  // namespace
}  // namespace velto::batch
