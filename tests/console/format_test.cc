// SPDX-License-Identifier: MIT
// The report-field formatter: the fixed examples, the rounding and range
// rules, and a sweep against the FORTRAN compiler's own output.
#include "format/format.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "state/shared_state.h"
#include "support/temp_dir.h"

namespace velto {
namespace {

struct RealCase {
  char kind;  // 'E' or 'G'
  int w, d;
  float v;
  const char* want;
};

TEST(Fmt, RealFields) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const RealCase cases[] = {
      // The worked examples.
      {'E', 12, 5, 1.0f, " 1.00000E+00"},
      {'E', 12, 5, -0.00123456f, "-1.23456E-03"},
      {'E', 12, 5, 0.0f, " 0.00000E+00"},
      {'E', 12, 5, -1.0E+30f, "-1.00000E+30"},
      {'G', 13, 5, 1.0f, "   1.0000    "},
      {'G', 13, 5, 123.456f, "   123.46    "},
      {'G', 13, 5, 0.5f, "   .50000    "},
      {'G', 13, 5, 0.0123f, "  1.23000E-02"},
      {'G', 13, 5, 1.0E+06f, "  1.00000E+06"},
      {'G', 13, 5, 99999.0f, "   99999.    "},
      {'G', 13, 5, 100000.0f, "  1.00000E+05"},
      // Zero, negative zero, negative values.
      {'G', 13, 5, 0.0f, "   .00000    "},
      {'G', 12, 5, 0.0f, "  .00000    "},
      {'G', 13, 5, -0.0f, "   .00000    "},
      {'E', 12, 5, -0.0f, " 0.00000E+00"},
      {'G', 13, 5, -0.5f, "  -.50000    "},
      {'G', 12, 5, -123.456f, " -123.46    "},
      // Exact ties go away from zero (12.3125, 12344.5, 123456.5 are exact).
      {'G', 13, 5, 12.3125f, "   12.313    "},
      {'G', 13, 5, -12.3125f, "  -12.313    "},
      {'G', 13, 5, 12344.5f, "   12345.    "},
      {'E', 12, 5, 123456.5f, " 1.23457E+05"},
      {'E', 12, 5, -123456.5f, "-1.23457E+05"},
      // A carry into a new leading digit.
      {'E', 12, 5, 9.999996f, " 1.00000E+01"},
      {'G', 13, 5, 9.999996f, "   10.000    "},
      {'G', 13, 5, 0.09999951f, "   .10000    "},
      {'G', 13, 5, 0.09999949f, "  9.99995E-02"},
      {'G', 13, 5, 99999.49f, "   99999.    "},  // 99999.4921875
      {'G', 13, 5, 99999.5f, "  9.99995E+04"},  // rounds to 100000: not fixed
      {'G', 13, 5, 99.999496f, "   99.999    "},  // just below 99.9995
      {'G', 13, 5, 99.999504f, "   100.00    "},  // just above
      {'G', 13, 5, 0.99999499f, "   .99999    "},
      {'G', 13, 5, -999.99499f, "  -999.99    "},
      // The extremes of single precision.
      {'E', 12, 5, 3.4028235E+38f, " 3.40282E+38"},
      {'E', 12, 5, 1.17549435E-38f, " 1.17549E-38"},
      {'E', 12, 5, std::bit_cast<float>(1u), " 1.40130E-45"},
      {'G', 12, 5, std::bit_cast<float>(1u), " 1.40130E-45"},
      // Fields too narrow, infinity and NaN.
      {'E', 11, 5, -1.0f, "***********"},
      {'E', 8, 5, 1.0f, "********"},
      {'G', 8, 5, 123.45f, "********"},
      {'G', 11, 5, -123.45f, "-123.45    "},
      {'G', 10, 5, -123.45f, "**********"},
      {'E', 12, 5, inf, "************"},
      {'E', 12, 5, -inf, "************"},
      {'G', 13, 5, nan, "*************"},
      {'G', 13, 5, -inf, "*************"},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << c.w << "." << c.d << " of " << c.v);
    Fmt f;
    if (c.kind == 'E') f.E(c.w, c.d, c.v); else f.PG(c.w, c.d, c.v);
    EXPECT_EQ(f.str(), c.want);
  }
}

TEST(Fmt, IntegerTextBlanks) {
  struct Case { std::string got; const char* want; } cases[] = {
      {std::string(Fmt().I(1, 10).str()), "*"},
      {std::string(Fmt().I(1, 7).str()), "7"},
      {std::string(Fmt().I(3, -5).str()), " -5"},
      {std::string(Fmt().I(2, -10).str()), "**"},
      {std::string(Fmt().I(6, -32768).str()), "-32768"},
      {std::string(Fmt().A(12, "EXP(-X)     ").str()), "EXP(-X)     "},
      {std::string(Fmt().A(1, "+").str()), "+"},
      {std::string(Fmt().A(5, "ab").str()), "   ab"},
      {std::string(Fmt().A(2, "abc").str()), "ab"},
      {std::string(Fmt().T("X").X(3).T("Y").X(0).str()), "X   Y"},
      {std::string(Fmt().R(3, [](Fmt& f, int i) { f.T(" X").I(1, i); }).str()), " X1 X2 X3"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Fmt, OutFillsReportLineWithBlanksAndCutsAt80) {
  Fmt().T("abc<").Out();
  EXPECT_EQ(G.OUTLIN.view(), "abc<" + std::string(76, ' '));
  Fmt f;
  f.R(9, [](Fmt& g, int) { g.PG(13, 5, 1.5f); });  // 117 characters
  EXPECT_EQ(f.str().size(), 117u);
  f.Out();
  EXPECT_EQ(G.OUTLIN.view(), f.str().substr(0, 80));
}

// ---- The sweep against gfortran ----

// The exact decimal digits of |v| (at most 112 significant ones), as the
// C library prints them, and the position of the first one.
std::string ExactDigits(float v) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "%.130e", std::fabs(static_cast<double>(v)));
  std::string d(1, buf[0]);
  for (const char* p = buf + 2; *p != 'e'; ++p) d.push_back(*p);
  return d;
}

// Rounding |v| to n significant digits meets an exact half: there gfortran
// rounds to even and this system away from zero.
bool TieAt(float v, int n) {
  const std::string d = ExactDigits(v);
  if (d[static_cast<size_t>(n)] != '5') return false;
  return d.find_first_not_of('0', static_cast<size_t>(n) + 1) == std::string::npos;
}

// gfortran decides G's form from the value already rounded to 6 digits:
// 99.99949646 (below 99.9995, so F8.3 gives 99.999) becomes 99.9995 and is
// written 100.00. The exact value has five nines, a 4, then 5 or more.
bool DoubleRoundsIntoCarry(float v) {
  const std::string d = ExactDigits(v);
  return d.compare(0, 5, "99999") == 0 && d[5] == '4' && d[6] >= '5';
}

// gfortran writes a zero before the point in the fixed form (0.50000,
// -0.50000) where this system writes none; one blank more on the left.
std::string DropLeadingZero(std::string field) {
  size_t p = field.find_first_not_of(' ');
  if (p != std::string::npos && field[p] == '-') ++p;
  if (p + 1 < field.size() && field[p] == '0' && field[p + 1] == '.') {
    field.erase(p, 1);
    field.insert(0, 1, ' ');
  }
  return field;
}

std::vector<float> SweepValues() {
  std::vector<float> v;
  auto add_near = [&v](float x, int steps) {
    float lo = x, hi = x;
    v.push_back(x);
    for (int i = 0; i < steps; ++i) {
      lo = std::nextafter(lo, 0.0f);
      hi = std::nextafter(hi, std::numeric_limits<float>::infinity());
      v.push_back(lo);
      v.push_back(hi);
    }
  };
  // Powers of ten and their neighbours.
  for (int k = -45; k <= 38; ++k) add_near(std::strtof(("1e" + std::to_string(k)).c_str(), nullptr), 3);
  // The rounding boundaries of 5 and 6 significant digits (G's range and
  // E's carry), 10^s - 0.5*10^(s-n), and values halfway between digits.
  for (int s = -8; s <= 12; ++s)
    for (int n : {5, 6}) add_near(static_cast<float>(std::pow(10.0, s) - 0.5 * std::pow(10.0, s - n)), 2);
  std::mt19937 gen(20240601u);  // raw output only: the same on every library
  for (int i = 0; i < 400; ++i) {
    const double m = 100000.0 + static_cast<double>(gen() % 900000u) + 0.5;  // 6 digits and a half
    const int k = static_cast<int>(gen() % 30u) - 20;
    add_near(static_cast<float>(m * std::pow(10.0, k)), 1);
  }
  // Random bit patterns over the whole range, denormals included.
  for (int i = 0; i < 1600; ++i) {
    const float x = std::bit_cast<float>(static_cast<uint32_t>(gen()));
    if (std::isfinite(x)) v.push_back(x);
  }
  // Both signs of everything; zero is settled by the example table (the
  // compiler writes it as 0.0000 under G).
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) v.push_back(-v[i]);
  std::vector<float> out;
  for (float x : v)
    if (x != 0 && std::isfinite(x)) out.push_back(x);
  return out;
}

TEST(Fmt, AgreesWithGfortranOverASweep) {
  const TempDir tmp;
  const std::string dir = tmp.path().string();
  {
    std::ofstream src(dir + "/sweep.f");
    src << "      PROGRAM SWEEP\n"
           "      INTEGER N, I, K\n"
           "      REAL X\n"
           "      EQUIVALENCE (X, K)\n"
           "      READ (*, *) N\n"
           "      DO 10 I = 1, N\n"
           "        READ (*, *) K\n"
           "        WRITE (*, '(1PE12.5,A,1PG12.5,A,1PG13.5,A)') X, '|', X,\n"
           "     &    '|', X, '|'\n"
           "   10 CONTINUE\n"
           "      END\n";
  }
  const std::vector<float> values = SweepValues();
  ASSERT_GT(values.size(), 3000u);
  {
    std::ofstream in(dir + "/values.txt");
    in << values.size() << "\n";
    for (float x : values) in << static_cast<int32_t>(std::bit_cast<uint32_t>(x)) << "\n";
  }
  const std::string cmd = "cd '" + dir + "' && gfortran -o sweep sweep.f 2> compile.txt && "
                          "./sweep < values.txt > out.txt";
  const int rc = std::system(cmd.c_str());
  ASSERT_EQ(rc, 0) << "gfortran must be installed: " << cmd;
  std::ifstream out(dir + "/out.txt");
  std::string line;
  size_t i = 0, compared = 0;
  while (std::getline(out, line)) {
    ASSERT_LT(i, values.size());
    const float x = values[i++];
    ASSERT_EQ(line.size(), 12u + 1 + 12 + 1 + 13 + 1) << line;
    const std::string theirs[3] = {line.substr(0, 12), line.substr(13, 12), line.substr(26, 13)};
    const std::string ours[3] = {std::string(Fmt().E(12, 5, x).str()),
                                 std::string(Fmt().PG(12, 5, x).str()),
                                 std::string(Fmt().PG(13, 5, x).str())};
    for (int f = 0; f < 3; ++f) {
      // E rounds to 6 digits; G to 5 in the fixed form, else to 6.
      if (f == 0 ? TieAt(x, 6) : (TieAt(x, 5) || TieAt(x, 6))) continue;
      if (f > 0 && DoubleRoundsIntoCarry(x) && ours[f].find('E') == std::string::npos) {
        // Below the boundary: the fixed form keeps its five nines.
        std::string digits;
        for (char c : ours[f])
          if (c >= '0' && c <= '9') digits.push_back(c);
        EXPECT_EQ(digits, "99999") << ours[f];
        continue;
      }
      ++compared;
      EXPECT_EQ(ours[f], DropLeadingZero(theirs[f]))
          << "value bits 0x" << std::hex << std::bit_cast<uint32_t>(x) << " (" << x << ")";
    }
  }
  EXPECT_EQ(i, values.size());
  EXPECT_GT(compared, 3u * values.size() - 3u * 1000u);  // ties are few
}

// The exact ties that the sweep leaves out go away from zero; the same
// values one step off the tie round as the compiler rounds them.
TEST(Fmt, TiesAwayFromZeroNeighboursNearest) {
  const float tie = 1234565.0f;  // exact: 1.234565E+06, a tie at 6 digits
  ASSERT_TRUE(TieAt(tie, 6));
  EXPECT_EQ(Fmt().E(12, 5, tie).str(), " 1.23457E+06");
  EXPECT_EQ(Fmt().E(12, 5, -tie).str(), "-1.23457E+06");
  EXPECT_EQ(Fmt().E(12, 5, std::nextafter(tie, 0.0f)).str(), " 1.23456E+06");
  EXPECT_EQ(Fmt().E(12, 5, std::nextafter(tie, 2e6f)).str(), " 1.23457E+06");
}

// The tables of the batch program write doubles through the same rounding:
// a tie of the exact value goes away from zero, the values one step off it
// (whose expansions begin with the tie's digits) round to the nearest, and
// away from ties every result is the C library's correctly rounded one.
TEST(Scientific, DoublesRoundAsTheFieldsDo) {
  EXPECT_EQ(Scientific(1234565.0, 5), "1.23457E+06");
  EXPECT_EQ(Scientific(-1234565.0, 5), "-1.23457E+06");
  EXPECT_EQ(Scientific(std::nextafter(1234565.0, 0.0), 5), "1.23456E+06");
  EXPECT_EQ(Scientific(std::nextafter(1234565.0, 2e6), 5), "1.23457E+06");
  EXPECT_EQ(Scientific(123456789.5, 8), "1.23456790E+08");  // a tie no float holds
  EXPECT_EQ(Scientific(std::ldexp(1.0, -18), 11), "3.81469726563E-06");  // 3.814697265625E-06
  EXPECT_EQ(Scientific(9.999995, 5), "1.00000E+01");  // 9.99999500...02: carries
  EXPECT_EQ(Scientific(-0.0, 5), "0.00000E+00");
  EXPECT_EQ(Scientific(1e-300, 5), "1.00000E-300");
  EXPECT_EQ(Scientific(1.2345, 0), "1.E+00");
  EXPECT_EQ(Fmt().E(11, 5, 1234565.0f).str(), Scientific(1234565.0, 5));
  std::mt19937_64 bits(16);
  int ties = 0;
  for (int i = 0; i < 20000; ++i) {
    const double v = std::bit_cast<double>(bits());
    if (!std::isfinite(v)) continue;
    const int d = 1 + static_cast<int>(bits() % 16);
    // An exact tie (its expansion ends in the 5 after the kept digits) goes
    // up where the C library goes to the even neighbour.
    char exact[800];
    std::snprintf(exact, sizeof exact, "%.770e", std::fabs(v));
    const std::string tail(exact + 2 + d, std::strchr(exact, 'e'));
    const bool tie = tail.find_first_not_of('0', 1) == std::string::npos && tail[0] == '5';
    char c[64];
    if (tie) {  // the C library rounds the magnitude up in the upward mode
      std::fesetround(FE_UPWARD);
      std::snprintf(c, sizeof c, "%s%.*E", v < 0 ? "-" : "", d, std::fabs(v));
      std::fesetround(FE_TONEAREST);
      ++ties;
    } else {
      std::snprintf(c, sizeof c, "%.*E", d, v);
    }
    EXPECT_EQ(Scientific(v, d), c) << std::hexfloat << v;
  }
  EXPECT_LT(ties, 100);
}

}  // namespace
}  // namespace velto
