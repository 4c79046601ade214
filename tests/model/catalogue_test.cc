// SPDX-License-Identifier: MIT
// The basis-function catalogue: values, range rules, names, the consistency
// stops, agreement of every name with a FORTRAN compiler, and bit-identical
// values in every build.
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "support/temp_dir.h"

namespace velto {
namespace {

struct FofxCase {
  int n;
  float x;
  double want;
};

TEST(Fofx, Examples) {
  const double e = std::exp(1.0);
  const FofxCase cases[] = {
      {1, 0.0f, 1.0},         {1, -3.5f, 1.0},         {1, 1.0e30f, 1.0},
      {2, -7.25f, -7.25},     {3, -2.0f, 4.0},         {4, -2.0f, -8.0},
      {22, 0.0f, 0.0},        {22, 16.0f, 2.0},        {23, 8.0f, 2.0},
      {24, 2.25f, 1.5},       {25, 8.0f, 4.0},         {26, 16.0f, 8.0},
      {27, 16.0f, 0.5},       {28, 8.0f, 0.5},         {29, 4.0f, 0.5},
      {30, 8.0f, 0.25},       {31, 16.0f, 0.125},      {20, 1.0f, 0.0},
      {20, 2.0f, 0.693147181}, {21, 2.0f, 1.38629436}, {32, 1.0f, e},
      {33, 2.0f, 2.0 * e * e}, {34, 2.0f, e * e / 2.0}, {35, 0.5f, e * e},
      {36, 0.5f, 0.5 * e * e}, {37, 0.5f, 2.0 * e * e}, {38, 1.0f, 0.367879},
      {39, 1.0f, 0.367879},   {40, 1.0f, 0.367879},    {39, 2.0f, 0.270671},
      {40, 2.0f, 0.0676676},  {41, 0.5f, std::sin(0.5)},
      {45, 0.5f, std::sin(2.5)}, {50, 0.1f, std::sin(1.0)},
      {51, 0.5f, std::cos(0.5)}, {55, 0.5f, std::cos(2.5)},
      {60, 0.1f, std::cos(1.0)},
  };
  for (const FofxCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " x=" << c.x);
    const float got = FOFX(c.x, c.n);
    EXPECT_NEAR(got, c.want, 2.0e-6 * std::fabs(c.want) + 1.0e-7);
  }
}

// The integer powers keep their sign for negative X; powers of two are exact.
TEST(Fofx, IntegerPowersOfMinusTwoAreExact) {
  for (int p = 3; p <= 9; ++p) {
    SCOPED_TRACE(p);
    const double sign = p % 2 ? -1.0 : 1.0;
    EXPECT_EQ(FOFX(-2.0f, p + 1), static_cast<float>(std::ldexp(sign, p)));
  }
  for (int p = 1; p <= 9; ++p) {
    SCOPED_TRACE(-p);
    const double sign = p % 2 ? -1.0 : 1.0;
    EXPECT_EQ(FOFX(-2.0f, p + 10), static_cast<float>(std::ldexp(sign, -p)));
  }
}

// One rounding, from double: single-precision steps would lose these.
TEST(Fofx, ComputedInDoubleAndRoundedOnce) {
  const float x = 1.0e-3f;
  EXPECT_EQ(FOFX(x, 19), static_cast<float>(std::pow(static_cast<double>(x), -9.0)));
  EXPECT_EQ(FOFX(x, 21), static_cast<float>(static_cast<double>(x) *
                                            std::log(static_cast<double>(x))));
  // 10*X is formed in double: 10 * 3.1415927f is not a float.
  const float pi = 3.14159274f;
  EXPECT_EQ(FOFX(pi, 50), static_cast<float>(std::sin(10.0 * static_cast<double>(pi))));
  EXPECT_NE(FOFX(pi, 50), static_cast<float>(std::sin(static_cast<double>(10.0f * pi))));
  // 1/3 is the single constant 0.333333343, not the double third.
  const float big = 1.0e6f;
  EXPECT_EQ(FOFX(big, 23),
            static_cast<float>(std::pow(1.0e6, static_cast<double>(1.0f / 3.0f))));
}

struct SuitCase {
  float xmin, xmax;
  int n;
  bool want;
};

TEST(Suit, RangeRules) {
  const float inf = std::numeric_limits<float>::infinity();
  const SuitCase cases[] = {
      // The constant suits every range, even a single value.
      {5.0f, 5.0f, 1, true}, {-inf, inf, 1, true},
      // Positive powers: M strictly below the limit.
      {-1.0f, 1.0f, 2, true}, {0.0f, 4.0e12f, 2, false}, {-4.0e12f, 0.0f, 2, false},
      {0.0f, 3.9e12f, 2, true}, {0.0f, 3.0e9f, 3, false}, {-2.9e9f, 0.0f, 3, true},
      {0.0f, 1.0e6f, 4, false}, {0.0f, 30000.0f, 5, false}, {0.0f, 29999.0f, 5, true},
      {1.0f, 10000.0f, 6, false}, {-2999.0f, 0.0f, 6, true}, {0.0f, 700.0f, 7, false},
      {0.0f, 300.0f, 8, false}, {1.0f, 100.0f, 9, false}, {1.0f, 99.0f, 9, true},
      {0.0f, 60.0f, 10, false}, {-59.5f, 59.5f, 10, true},
      // Negative powers: one side of zero, m and M strictly inside.
      {-5.0f, -1.0f, 11, true}, {-1.0f, 1.0f, 11, false}, {0.0f, 1.0f, 11, false},
      {-2.0f, 3.0f, 11, false}, {2.0e-13f, 1.0f, 11, false}, {2.1e-13f, 1.0f, 11, true},
      {1.0f, 4.0e12f, 11, false}, {3.0e-10f, 1.0f, 12, false}, {1.0e-6f, 1.0f, 13, false},
      {1.1e-6f, 999999.0f, 13, true}, {3.0e-5f, 1.0f, 14, false},
      {1.0f, 10000.0f, 15, true}, {3.0e-4f, 1.0f, 15, false}, {1.0f, 30000.0f, 15, false},
      {0.001f, 1.0f, 16, false}, {0.0011f, 699.0f, 16, true}, {1.0f, 700.0f, 16, false},
      {0.003f, 1.0f, 17, false}, {-299.0f, -0.0031f, 17, true}, {0.01f, 1.0f, 18, false},
      {1.0f, 100.0f, 18, false}, {0.02f, 1.0f, 19, false}, {0.021f, 59.0f, 19, true},
      // Logarithms and fractional powers.
      {0.0f, 5.0f, 22, true}, {0.0f, 5.0f, 20, false}, {1.0e-30f, 5.0f, 20, true},
      {0.0f, 5.0f, 21, false}, {0.0f, 1.0f, 26, true}, {-1.0e-30f, 1.0f, 24, false},
      {0.0f, 1.0f, 27, false}, {1.0e-30f, 1.0e30f, 31, true},
      // Exponentials: M at most 25; 34 to 37 and 40 also XMIN at least 0.04.
      {-25.0f, 25.0f, 32, true}, {-25.5f, 0.0f, 32, false}, {0.0f, 25.01f, 38, false},
      {0.04f, 25.0f, 34, true}, {0.04f, 25.0f, 40, true}, {0.03f, 1.0f, 34, false},
      {-1.0f, 1.0f, 40, false}, {-1.0f, 1.0f, 39, true}, {0.04f, 25.0f, 35, true},
      {0.039f, 1.0f, 36, false}, {0.04f, 25.5f, 37, false}, {-25.0f, 25.0f, 33, true},
      // Sines and cosines: 1.5 <= W <= 6.3 and 0 <= C <= 3.2.
      {0.0f, 6.28f, 41, true}, {0.0f, 6.4f, 41, false}, {1.0f, 2.0f, 41, false},
      {2.0f, 6.0f, 41, false}, {-3.14f, 3.14f, 51, true}, {0.0f, 6.3f, 60, true},
      {0.0f, 1.5f, 45, true}, {0.0f, 1.49f, 45, false}, {0.1f, 6.3f, 41, true},
      {-3.2f, 3.0f, 52, false}, {5.0f, 5.0f, 41, false},
      // W and C are rounded to single before they are compared.
      {-1.46708357f, 4.83291674f, 41, true}, {1.07521784f, 5.32478237f, 41, true},
  };
  for (const SuitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " range " << c.xmin << " to " << c.xmax);
    EXPECT_EQ(SUIT(c.xmin, c.xmax, c.n), c.want);
  }
}

// All twenty sines and cosines share the rule of function 41.
TEST(Suit, TrigFunctionsShareOneRule) {
  const float ranges[][2] = {{0.0f, 6.28f}, {0.0f, 6.4f}, {2.0f, 6.0f}, {-3.14f, 3.14f}};
  for (const auto& r : ranges)
    for (int n = 42; n <= 60; ++n) EXPECT_EQ(SUIT(r[0], r[1], n), SUIT(r[0], r[1], 41)) << n;
}

TEST(Funnam, AllSixtyNamesOfTwelveCharacters) {
  const char* const names[60] = {
      "1.",          "X",           "X**2",        "X**3",        "X**4",
      "X**5",        "X**6",        "X**7",        "X**8",        "X**9",
      "X**(-1)",     "X**(-2)",     "X**(-3)",     "X**(-4)",     "X**(-5)",
      "X**(-6)",     "X**(-7)",     "X**(-8)",     "X**(-9)",     "ALOG(X)",
      "X*ALOG(X)",   "X**(1./4.)",  "X**(1./3.)",  "X**(1./2.)",  "X**(2./3.)",
      "X**(3./4.)",  "X**(-1./4.)", "X**(-1./3.)", "X**(-1./2.)", "X**(-2./3.)",
      "X**(-3./4.)", "EXP(X)",      "X*EXP(X)",    "EXP(X)/X",    "EXP(1./X)",
      "X*EXP(1./X)", "EXP(1./X)/X", "EXP(-X)",     "X*EXP(-X)",   "EXP(-X)/X",
      "SIN(X)",      "SIN(2.*X)",   "SIN(3.*X)",   "SIN(4.*X)",   "SIN(5.*X)",
      "SIN(6.*X)",   "SIN(7.*X)",   "SIN(8.*X)",   "SIN(9.*X)",   "SIN(10.*X)",
      "COS(X)",      "COS(2.*X)",   "COS(3.*X)",   "COS(4.*X)",   "COS(5.*X)",
      "COS(6.*X)",   "COS(7.*X)",   "COS(8.*X)",   "COS(9.*X)",   "COS(10.*X)",
  };
  for (int n = 1; n <= 60; ++n) {
    std::string want = names[n - 1];
    want.resize(12, ' ');
    EXPECT_EQ(FUNNAM(n), want) << n;
  }
  EXPECT_EQ(FUNNAM(1), "1.          ");
  EXPECT_EQ(FUNNAM(60), "COS(10.*X)  ");
  // Outside the catalogue a name is blank rather than foreign memory.
  EXPECT_EQ(FUNNAM(0), "            ");
  EXPECT_EQ(FUNNAM(61), "            ");
}

// The stop writes its line to standard output; the child sends standard
// output to standard error, which is what a death test can see.
TEST(CatalogueDeathTest, NumberOutsideTheCatalogueStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    bool fofx;
    int n;
    const char* text;
  } cases[] = {
      {true, 61, "FOFX: NO SUCH FUNCTION!\r\n"}, {true, 0, "FOFX: NO SUCH FUNCTION!\r\n"},
      {true, -32768, "FOFX: NO SUCH FUNCTION!\r\n"}, {false, 61, "SUIT: NO SUCH FUNCTION!\r\n"},
      {false, 0, "SUIT: NO SUCH FUNCTION!\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    if (c.fofx) {
      EXPECT_EXIT((std::fflush(stdout), dup2(2, 1), FOFX(1.0f, c.n)), testing::ExitedWithCode(0),
                  testing::Eq(c.text));
    } else {
      EXPECT_EXIT((std::fflush(stdout), dup2(2, 1), SUIT(0.0f, 1.0f, c.n)), testing::ExitedWithCode(0),
                  testing::Eq(c.text));
    }
  }
}

// A program sets its own stop, which gets the text; a stop that returns is
// not obeyed: the default one follows.
[[noreturn]] void MarkedStop(std::string_view text) {
  std::printf("<%.*s>", static_cast<int>(text.size()), text.data());
  std::exit(3);
}
void ReturningStop(std::string_view) {}

TEST(CatalogueDeathTest, ConsistencyStopOfTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT((std::fflush(stdout), dup2(2, 1), engine::SetConsistencyStop(&MarkedStop),
               FOFX(1.0f, 61)),
              testing::ExitedWithCode(3), testing::Eq("<FOFX: NO SUCH FUNCTION!>"));
  EXPECT_EXIT((std::fflush(stdout), dup2(2, 1), engine::SetConsistencyStop(&ReturningStop),
               SUIT(0.0f, 1.0f, 0)),
              testing::ExitedWithCode(0), testing::Eq("SUIT: NO SUCH FUNCTION!\r\n"));
  // nullptr puts the default back.
  EXPECT_EXIT((std::fflush(stdout), dup2(2, 1), engine::SetConsistencyStop(&MarkedStop),
               engine::SetConsistencyStop(nullptr), FOFX(1.0f, 0)),
              testing::ExitedWithCode(0), testing::Eq("FOFX: NO SUCH FUNCTION!\r\n"));
}

struct BitsRow {
  int n;
  float x;
  uint32_t bits;
};

std::vector<BitsRow> ReadBitsTable() {
  std::vector<BitsRow> rows;
  std::ifstream in(VELTO_SOURCE_DIR "/tests/model/fofx_bits.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int n;
    std::string xs, vs;
    fields >> n >> xs >> vs;
    rows.push_back({n, std::bit_cast<float>(static_cast<uint32_t>(std::stoul(xs, nullptr, 16))),
                    static_cast<uint32_t>(std::stoul(vs, nullptr, 16))});
  }
  return rows;
}

// The same bits in the optimised g++ build and the clang sanitizer build.
TEST(Fofx, BitIdenticalToTheRecordedTable) {
  const std::vector<BitsRow> rows = ReadBitsTable();
  ASSERT_GT(rows.size(), 600u);
  int seen[61] = {};
  for (const BitsRow& r : rows) {
    ++seen[r.n];
    EXPECT_EQ(std::bit_cast<uint32_t>(FOFX(r.x, r.n)), r.bits) << "n=" << r.n << " x=" << r.x;
  }
  for (int n = 1; n <= 60; ++n) EXPECT_GE(seen[n], 3) << n;
}

// Every name, compiled as an expression in X by a FORTRAN compiler working in
// single precision, gives FOFX's value at points its range rule admits.
TEST(Funnam, NamesAgreeWithFofxWhenCompiledAsFortran) {
  const std::vector<BitsRow> rows = ReadBitsTable();
  ASSERT_FALSE(rows.empty());
  const TempDir tmp;
  const std::string base = tmp.path().string();
  {
    std::ofstream src(base + "/names.f");
    src << "      PROGRAM NAMES\n"
           "      REAL X, Y\n";
    for (const BitsRow& r : rows) {
      char literal[32];
      std::snprintf(literal, sizeof literal, "%.9E", static_cast<double>(r.x));
      src << "      X = " << literal << "\n"
          << "      Y = " << FUNNAM(r.n) << "\n"
          << "      WRITE(*,100) " << r.n << ", Y\n";
    }
    src << "  100 FORMAT(I3,1X,1PE17.9E3)\n"
           "      END\n";
  }
  const std::string compile = "gfortran -std=f95 -pedantic-errors -o " + base + "/names " +
                              base + "/names.f > " + base + "/log 2>&1";
  const int rc = std::system(compile.c_str());
  std::ifstream log(base + "/log");
  std::stringstream log_text;
  log_text << log.rdbuf();
  ASSERT_EQ(rc, 0) << "gfortran failed:\n" << log_text.str();
  ASSERT_EQ(std::system((base + "/names > " + base + "/out").c_str()), 0);

  std::ifstream out(base + "/out");
  size_t i = 0;
  int n;
  std::string value;
  while (out >> n >> value) {
    ASSERT_LT(i, rows.size());
    const BitsRow& r = rows[i++];
    ASSERT_EQ(n, r.n);
    const double fortran = std::strtod(value.c_str(), nullptr);
    const double ours = FOFX(r.x, r.n);
    // A sine's argument k*X is rounded to single there, in double here.
    const double tol = r.n >= 41 ? 1.0e-5 : 1.0e-5 * std::fabs(ours);
    EXPECT_NEAR(fortran, ours, tol) << FUNNAM(r.n) << " at X = " << r.x;
  }
  EXPECT_EQ(i, rows.size());
}

}  // namespace
}  // namespace velto
