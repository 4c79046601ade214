// SPDX-License-Identifier: MIT
// The fast reading of plain rows at the edges of its shapes: fields that
// fill the 16-byte window or pass it, the point at either end, exponents,
// signs and zeros, the last field at the line's end, and the lines it must
// leave to the general reading. Every value it gives is the general
// reading's: the library's correctly rounded quadruple, and the
// interactive scanner's single value. The same for free-format lines,
// against the scanner's reading of the whole line.
#include "batch/plain_row.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "batch/quad_number.h"
#include "engine/line_text.h"
#include "engine/quad_math.h"
#include "input/scan_fields.h"

namespace velto::batch {
namespace {

using engine::Quad;

std::vector<std::string> Fields(const std::string& line, char delim) {
  std::vector<std::string> out(1);
  for (const char c : line) {
    if (c == delim)
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  return out;
}

// The interactive scanner's value of a field that is one number.
float ScannerValue(const std::string& text) {
  float v = 0;
  ScanFields(text.data(), static_cast<int>(text.size()), 1,
             [&v](int, const ScanField& f) { v = f.value; });
  return v;
}

struct Case {
  std::string line;
  size_t width;
  bool extended;  // taken in extended precision
  bool single;    // taken in single precision
};

TEST(PlainRow, ShapesAtTheEdgesReadAsTheGeneralReading) {
  const std::string nul("1\0,2", 4);
  std::string long_line;  // longer than the fast form's buffer
  for (int i = 0; i < 120; ++i) {
    if (i > 0) long_line += ',';
    long_line += "-1.234567891";
  }
  const Case cases[] = {
      {"10.727001,5.60639462,-0.456813105,0.01343794", 4, true, true},
      {"1,22,333,4444", 4, true, true},
      {"123456789012345,1.2345678901234,-12345678901234.5", 3, true, true},  // 15 bytes
      {"1234567890123456,0.1234567890123456,1234567890123456789", 3, true, true},  // past it
      {"12345678901234567890,0.12345678901234567890", 2, true, true},  // 19 and a zero
      {"0.12345678901234567891", 1, false, true},  // 20 digits
      {"12345678901234.5,.123456789012345,123456789012345.", 3, true, true},
      {"1.5e3,2E-7,-3.25e+12,+4e0,7.e1,.5E-2", 6, true, true},
      {"1e48,1e-48,9.99e-39,1.5e38", 4, true, false},
      {"1e49", 1, false, false},
      {"1e1000", 1, false, false},
      {"1e", 1, false, false},
      {"1.5e3x", 1, false, false},
      {".5,5.,-.5,+5,-0,0.000,-0.0e5", 7, true, true},
      {".", 1, false, false},
      {"-", 1, false, false},
      {"", 1, false, false},
      {"1.2.3", 1, false, false},
      {"1..2", 1, false, false},
      {"1,,2", 3, false, false},
      {" 1,2", 2, false, false},
      {"1,2 ", 2, false, false},
      {"1,2,", 2, false, false},
      {"1,2,3", 2, false, false},
      {"1,2", 3, false, false},
      {"--5", 1, false, false},
      {nul, 2, false, false},
      {long_line, 120, true, true},
  };
  for (const Case& c : cases) {
    for (const char delim : {',', '\t'}) {
      std::string line = c.line;
      for (char& ch : line)
        if (ch == ',') ch = delim;
      SCOPED_TRACE(line.substr(0, 80));
      const std::vector<std::string> fields = Fields(line, delim);
      std::vector<Quad> wide(c.width + 1, -1);
      std::vector<float> single(c.width + 1, -1);
      ASSERT_EQ(ReadPlainRow(line, delim, c.width, wide.data()), c.extended);
      ASSERT_EQ(ReadPlainRow(line, delim, c.width, single.data()), c.single);
      for (size_t k = 0; k < c.width && k < fields.size(); ++k) {
        SCOPED_TRACE(fields[k]);
        if (c.extended) {
          const Quad want = strtoflt128(fields[k].c_str(), nullptr);
          EXPECT_EQ(std::memcmp(&wide[k], &want, sizeof want), 0);
        }
        if (c.single) {
          const float want = ScannerValue(fields[k]);
          EXPECT_EQ(std::memcmp(&single[k], &want, sizeof want), 0);
        }
      }
    }
  }
}

// The general reading of a free-format line of width numbers: cleaned,
// scanned for width values, and a point read whole when nothing is to be
// noted (no byte dropped, all width numbers found, nothing but blanks and
// separators after them); the values the scanner and QuadOfField give.
struct ScannedLine {
  bool whole = false;
  std::vector<float> single;
  std::vector<Quad> wide;
};

ScannedLine ScanLine(const std::string& line, size_t width, bool extended) {
  ScannedLine s;
  std::string clean;
  const bool dropped = engine::CleanLine(line, engine::kFileBytes, &clean);
  s.single.assign(width, 0.0f);
  s.wide.assign(width, 0);
  const ScanResult r = ScanFields(
      clean.data(), static_cast<int>(clean.size()), static_cast<int>(width),
      [&](int k, const ScanField& f) {
        s.single[static_cast<size_t>(k) - 1] = f.value;
        s.wide[static_cast<size_t>(k) - 1] = QuadOfField(clean.data(), f);
      },
      extended ? kWideExponent : 38);
  const std::string rest = clean.substr(static_cast<size_t>(r.npos));
  s.whole = !dropped && r.ierr == 0 && r.last == static_cast<int>(width) &&
            rest.find_first_not_of(" ,:=#") == std::string::npos;
  return s;
}

// Free-format lines at the edges of the fast path, each read by it and by
// the scanner in both precisions: a line the fast path takes is one the
// scanner reads whole, to the same bits; the table says which it takes.
TEST(FreeRow, EdgeLinesReadAsTheScanner) {
  std::string long_line;  // longer than the fast form's buffer
  for (int i = 0; i < 120; ++i) long_line += "  -1.234567891";
  const Case cases[] = {
      {"7.76204123 5.60639462 2.15012357 0.215014338 -0.629340429", 5, true, true},
      {"   1 22  333   ", 3, true, true},
      {"1\t2\t\t3\t", 3, true, true},
      {"\t 1" + std::string(40, ' ') + "2" + std::string(33, ' '), 2, true, true},
      {"+1.5 -.5 5. -0 +0.000 -0.0e5", 6, true, true},
      {"1.5e3 2E-7 -3.25e+12 +4e0 7.e1 .5E-2 1e-038", 7, true, true},
      {"1e38 1e-38 3.4e38", 3, true, true},
      {"9.99e-39 1e39 1e48 1e-48", 4, true, false},  // beyond the scanner's limit in single
      {"0e99", 1, true, false},
      {"1e49", 1, false, false},
      {"1e0005", 1, false, false},
      {"123456789012345 -1234567890123456 .1234567890123456789", 3, true, true},
      {"12345678901234567890 0.12345678901234567890", 2, true, true},  // 19 and a zero
      {"0.12345678901234567891", 1, false, true},                       // 20 digits
      {"1,2,3", 3, true, true},
      {"1 , 2 ,3:4=5#6", 6, true, true},
      {"1 2 ,:=# ,,", 2, true, true},  // after the last number anything of these
      {"1,,2", 3, false, false},       // an empty field
      {"1,,2", 2, false, false},
      {"1::2", 2, false, false},  // the scanner refuses the line
      {",1 2", 2, false, false},
      {":1 2", 2, false, false},  // read whole by the scanner, left to it
      {"1 2", 3, false, false},   // too few
      {"1 2 3", 2, false, false}, // too many
      {"1-2", 2, false, false},
      {"1.5.3", 2, false, false},
      {"1e5.3", 1, false, false},
      {"1e 5", 2, false, false},
      {"1e", 1, false, false},
      {"- 5", 1, false, false},
      {". 5", 1, false, false},
      {"3*1.5", 3, false, false},
      {"1 2 x", 2, false, false},
      {"x 1 2", 2, false, false},
      {"1 2;", 2, false, false},
      {"1\x01" "2 3", 2, false, false},  // bytes the cleaning drops
      {std::string("1 \0" "2", 4), 2, false, false},
      {"1 2\x7F", 2, false, false},
      {"1 2\xC3\xA9", 2, false, false},
      {"   ", 1, false, false},
      {"", 1, false, false},
      {long_line, 120, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line.substr(0, 80)));
    std::vector<Quad> wide(c.width, -1);
    std::vector<float> single(c.width, -1);
    const bool took_wide = ReadFreeRow(c.line, c.width, wide.data());
    const bool took_single = ReadFreeRow(c.line, c.width, single.data());
    EXPECT_EQ(took_wide, c.extended);
    EXPECT_EQ(took_single, c.single);
    const ScannedLine w = ScanLine(c.line, c.width, true);
    const ScannedLine s = ScanLine(c.line, c.width, false);
    if (took_wide) {
      ASSERT_TRUE(w.whole);
      EXPECT_EQ(std::memcmp(wide.data(), w.wide.data(), c.width * sizeof(Quad)), 0);
    }
    if (took_single) {
      ASSERT_TRUE(s.whole);
      EXPECT_EQ(std::memcmp(single.data(), s.single.data(), c.width * sizeof(float)), 0);
    }
  }
}

}  // namespace
}  // namespace velto::batch
