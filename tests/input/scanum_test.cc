// SPDX-License-Identifier: MIT
// The free-format number scanner and the text routines beside it.
#include "input/scanum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velto {
namespace {

struct ScanCase {
  const char* line;
  int nmax;
  int ierr;
  std::vector<float> values;  // expected values(1..nmax)
};

// Scans `line` blank-filled to 128 characters, as the callers pass INPLIN.
std::vector<float> Scan(const std::string& line, int nmax, int16_t* ierr,
                        int16_t* npos = nullptr, int len = 128) {
  std::string text = line;
  if (static_cast<int>(text.size()) < len) text.resize(static_cast<size_t>(len), ' ');
  std::vector<float> v(static_cast<size_t>(nmax > 0 ? nmax : 1), -99.0f);
  int16_t pos = -1;
  SCANUM(text.data(), static_cast<int16_t>(len), &pos, v.data(),
         static_cast<int16_t>(nmax), ierr);
  if (npos) *npos = pos;
  return v;
}

TEST(Scanum, TableOfLines) {
  const std::vector<ScanCase> cases = {
      // Separators.
      {"1 2 3", 3, 0, {1, 2, 3}},
      {"1,2,3", 3, 0, {1, 2, 3}},
      {"1 , 2 , 3", 3, 0, {1, 2, 3}},
      {"1:2:3", 3, 0, {1, 2, 3}},
      {"1=2=3", 3, 0, {1, 2, 3}},
      {"1#2#3", 3, 0, {1, 2, 3}},
      {"x=1, y=2", 2, 1, {0, 0}},
      // Empty fields between commas; a leading comma.
      {"1,,3", 3, 0, {1, 0, 3}},
      {"1, ,3", 3, 0, {1, 0, 3}},
      {",2,3", 3, 0, {0, 2, 3}},
      {"1::2", 3, 1, {1, 0, 0}},
      {"1:=2", 3, 1, {1, 0, 0}},
      // Short lines and trailing text.
      {"1 2", 3, 0, {1, 2, 0}},
      {"7", 3, 0, {7, 0, 0}},
      {"", 3, 1, {0, 0, 0}},
      {"abc", 3, 1, {0, 0, 0}},
      {"1 abc", 3, 1, {1, 0, 0}},
      {"1 2 3 abc", 3, 0, {1, 2, 3}},
      {"1 2 3", 2, 0, {1, 2}},
      // Repeats.
      {"3*2.5", 3, 0, {2.5f, 2.5f, 2.5f}},
      {"2*4 9", 3, 0, {4, 4, 9}},
      {"5*1", 3, 0, {1, 1, 1}},
      {"1 2*-3", 3, 0, {1, -3, -3}},
      {"2.7*5", 3, 0, {5, 5, 0}},
      {"0*4", 3, 1, {0, 0, 0}},
      {"-2*4", 3, 1, {0, 0, 0}},
      {"3*4", 1, 0, {3}},
      {"3 * 2", 3, 1, {3, 0, 0}},
      {"3* 2", 3, 0, {2, 2, 2}},
      {"2*3*4", 3, 1, {3, 3, 0}},  // a second '*' ends the value; no count for the next
      // Signs and points.
      {"-.5", 1, 0, {-0.5f}},
      {"- .5", 1, 0, {-0.5f}},
      {"-0.5", 1, 0, {-0.5f}},
      {"-5E-1", 1, 0, {-0.5f}},
      {"+7", 1, 0, {7}},
      {"--7", 1, 1, {0}},
      {"+-7", 1, 1, {0}},
      {"5.", 1, 0, {5}},
      {"1.2.3", 3, 0, {1.2f, 0.3f, 0}},
      {"1.5-2.5", 3, 0, {1.5f, -2.5f, 0}},
      {"1-", 2, 0, {1, 0}},
      // Exponents.
      {"1.5E3", 1, 0, {1500}},
      {"1.5e+3", 1, 0, {1500}},
      {"1.5E", 1, 0, {1.5f}},
      {"1.5E+", 1, 0, {1.5f}},
      {"2E38", 1, 0, {2e38f}},
      {"1E0038", 1, 0, {1e38f}},
      {"2E39", 1, 1, {0}},
      {"1E-38", 1, 0, {1e-38f}},
      {"1E400", 1, 1, {0}},
      {"1.5D3", 2, 1, {1.5f, 0}},
      {"1.5D3", 1, 0, {1.5f}},
      {"E5", 1, 1, {0}},
      {"1E5E5", 2, 0, {1e5f, 0}},  // "E5" holds no mantissa digit: the line has ended
      {"1E5-2", 2, 0, {1e5f, -2}},
      // Tabs are ordinary characters; blanks only are blanks.
      {"1\t2", 2, 1, {1, 0}},
      {"\t1", 1, 1, {0}},
      {"                ", 1, 1, {0}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(std::string("line '") + c.line + "' nmax " + std::to_string(c.nmax));
    int16_t ierr = -1;
    std::vector<float> v = Scan(c.line, c.nmax, &ierr);
    EXPECT_EQ(ierr, c.ierr);
    ASSERT_EQ(v.size(), c.values.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_FLOAT_EQ(v[i], c.values[i]) << "value " << i + 1;
  }
}

TEST(Scanum, StopsAfterTheWantedValuesAndReportsThePosition) {
  int16_t ierr, npos;
  Scan("12 34 rest", 2, &ierr, &npos);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(npos, 5);  // the blank after 34 ends the field and is given back
  Scan("1 2", 3, &ierr, &npos);
  EXPECT_EQ(npos, 128);  // the whole line was read
}

TEST(Scanum, RepeatNeverStoresPastTheLastWantedValue) {
  int16_t ierr;
  // The guard element after the two wanted values must stay untouched.
  std::string text(128, ' ');
  text.replace(0, 5, "9*7.5");
  float v[3] = {-1, -1, -1};
  int16_t npos;
  SCANUM(text.data(), 128, &npos, v, 2, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(v[0], 7.5f);
  EXPECT_EQ(v[1], 7.5f);
  EXPECT_EQ(v[2], -1.0f);
}

TEST(Scanum, ArgumentsOutOfRangeFailAndLeaveTheValues) {
  char line[300];
  for (char& c : line) c = '1';
  float v[256];
  for (float& x : v) x = -5.0f;
  int16_t ierr, npos;
  for (int16_t len : {int16_t{0}, int16_t{256}, int16_t{-1}}) {
    SCANUM(line, len, &npos, v, 1, &ierr);
    EXPECT_EQ(ierr, 1) << "len " << len;
  }
  for (int16_t nmax : {int16_t{0}, int16_t{256}}) {
    SCANUM(line, 10, &npos, v, nmax, &ierr);
    EXPECT_EQ(ierr, 1) << "nmax " << nmax;
  }
  EXPECT_EQ(v[0], -5.0f);
  // The widest call is allowed: 255 characters, 255 values.
  SCANUM(line, 255, &npos, v, 255, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(npos, 255);
  EXPECT_TRUE(std::isinf(v[0]));  // 255 digits: beyond the single range
  EXPECT_EQ(v[1], 0.0f);
}

TEST(Scanum, HugeMantissasGiveADefinedInfinity) {
  int16_t ierr;
  std::vector<float> v = Scan(std::string(40, '9'), 1, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(std::isinf(v[0]) && v[0] > 0);
  v = Scan("-" + std::string(40, '9'), 1, &ierr);
  EXPECT_TRUE(std::isinf(v[0]) && v[0] < 0);
  v = Scan("9E38", 1, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(std::isinf(v[0]));
  // Rounding is to the nearest float: a value less than half a unit in the
  // last place above the largest float is that float, a larger one is
  // infinite.
  // 340.28232E+36 scans to 3.40282349E+38.
  v = Scan("340.28232E+36", 1, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(v[0], std::numeric_limits<float>::max());
  v = Scan("-340.28232E+36", 1, &ierr);
  EXPECT_EQ(v[0], -std::numeric_limits<float>::max());
  v = Scan("3.5E+38", 1, &ierr);
  EXPECT_TRUE(std::isinf(v[0]) && v[0] > 0);
  // A long fraction underflows its scale quietly.
  v = Scan("0." + std::string(60, '0') + "1", 1, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(v[0], 0.0f);
}

TEST(Scanum, ValuesCloseToTheirDecimal) {
  int16_t ierr;
  // Digit-by-digit accumulation may differ from a correct conversion in the
  // last bit only.
  for (const char* s : {"3.14159", "0.1", "123456.7", "-2.5E-7", "6.02E23", "1.99E9"}) {
    SCOPED_TRACE(s);
    std::vector<float> v = Scan(s, 1, &ierr);
    EXPECT_EQ(ierr, 0);
    const float exact = std::strtof(s, nullptr);
    EXPECT_LE(std::fabs(v[0] - exact), std::fabs(exact) * 3e-7f);
  }
}

TEST(Lastnb, FindsTheLastCharacterThatIsNeitherBlankNorZero) {
  EXPECT_EQ(LASTNB("    ", 4), 0);
  EXPECT_EQ(LASTNB("ab  ", 4), 2);
  EXPECT_EQ(LASTNB("ab\0\0", 4), 2);
  EXPECT_EQ(LASTNB("abcd", 3), 3);
  EXPECT_EQ(LASTNB("x", 0), 0);
}

TEST(Chcopy, CopiesAndFillsExactlyNCharacters) {
  char to[6] = "-----";
  CHCOPY(to, "abc", 3);
  EXPECT_STREQ(to, "abc--");
  CHFILL(to, 2, '*');
  EXPECT_STREQ(to, "**c--");
  CHFILL(to, 0, '#');
  EXPECT_STREQ(to, "**c--");
}

TEST(Nint16, NearestWholeNumberSaturated) {
  struct Row { float v; int16_t want; };
  const Row rows[] = {
      {2.5f, 3},      {-2.5f, -3},  {9.4f, 9},         {9.5f, 10},
      {1.4f, 1},      {0.49f, 0},   {1e10f, 32767},    {1e30f, 32767},
      {-1e30f, -32768}, {32767.4f, 32767}, {-32768.0f, -32768},
      {HUGE_VALF, 32767}, {-HUGE_VALF, -32768}, {NAN, 32767},
  };
  for (const Row& r : rows) EXPECT_EQ(NearestInt16(r.v), r.want) << r.v;
}

}  // namespace
}  // namespace velto
