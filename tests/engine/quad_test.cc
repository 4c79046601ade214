// SPDX-License-Identifier: MIT
// The catalogue in quadruple precision against a 50-digit reference: every
// function, at many points of the range its suitability rule admits, rounds
// to the same double as the reference value; the suitability rules on
// quadruple ranges; the names of terms.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <gtest/gtest.h>

#include "engine/formula.h"
#include "engine/quad.h"

namespace velto::engine {
namespace {

using Ref = boost::multiprecision::cpp_bin_float_50;

// A quadruple value as the exact sum of three doubles, into the reference
// type (113 bits fit in three 53-bit parts).
Ref ToRef(Quad x) {
  const double a = static_cast<double>(x);
  const Quad r1 = x - a;
  const double b = static_cast<double>(r1);
  const double c = static_cast<double>(r1 - b);
  return Ref(a) + Ref(b) + Ref(c);
}

Ref Reference(const Ref& x, int n) {
  using boost::multiprecision::cos;
  using boost::multiprecision::exp;
  using boost::multiprecision::log;
  using boost::multiprecision::pow;
  using boost::multiprecision::sin;
  if (n == 1) return 1;
  if (n >= 2 && n <= 10) return pow(x, n - 1);
  if (n >= 11 && n <= 19) return pow(x, 10 - n);
  static const Ref third = Ref(1) / 3;
  switch (n) {
    case 20: return log(x);
    case 21: return x * log(x);
    case 22: return pow(x, Ref(0.25));
    case 23: return pow(x, third);
    case 24: return pow(x, Ref(0.5));
    case 25: return pow(x, 2 * third);
    case 26: return pow(x, Ref(0.75));
    case 27: return pow(x, Ref(-0.25));
    case 28: return pow(x, -third);
    case 29: return pow(x, Ref(-0.5));
    case 30: return pow(x, -2 * third);
    case 31: return pow(x, Ref(-0.75));
    case 32: return exp(x);
    case 33: return x * exp(x);
    case 34: return exp(x) / x;
    case 35: return exp(1 / x);
    case 36: return x * exp(1 / x);
    case 37: return exp(1 / x) / x;
    case 38: return exp(-x);
    case 39: return x * exp(-x);
    case 40: return exp(-x) / x;
    default: break;
  }
  if (n <= 50) return sin((n - 40) * x);
  return cos((n - 50) * x);
}

// The range each function is tried over: one its rule admits, as wide as
// the rule allows.
void RangeOf(int n, double* lo, double* hi) {
  static const double kPosLimit[] = {0, 0, 1e12, 1e9, 1e5, 3e4, 3e3, 700, 300, 100, 60};
  if (n <= 10) { *lo = -kPosLimit[n]; *hi = kPosLimit[n]; return; }
  if (n <= 19) { *lo = 0.03; *hi = 60; return; }
  if (n <= 31) { *lo = n >= 22 && n <= 26 ? 0.0 : 1e-6; *hi = 1e6; return; }
  if (n <= 40) {
    const bool divides = (n >= 34 && n <= 37) || n == 40;
    *lo = divides ? 0.04 : -25; *hi = 25; return;
  }
  *lo = -3.0; *hi = 6.4;
}

TEST(QuadCatalogueTest, EveryFunctionRoundsAsTheReferenceDoes) {
  std::mt19937_64 rng(20240611);
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE("function " + std::to_string(n));
    double lo, hi;
    RangeOf(n, &lo, &hi);
    int mismatches = 0;
    for (int i = 0; i < 400; ++i) {
      // Points spread evenly, and on a log scale over wide positive ranges;
      // with bits beyond a double, as decimal data read in quadruple
      // precision have.
      const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
      Quad x;
      if (lo > 0 && hi / lo > 100 && i % 2 == 1)
        x = static_cast<Quad>(lo * std::pow(hi / lo, u));
      else
        x = static_cast<Quad>(lo + (hi - lo) * u);
      x += x * static_cast<Quad>(std::ldexp(static_cast<double>(rng() % 1024) - 512.0, -62));
      if (n >= 11 && n <= 19 && i % 3 == 0) x = -x;  // the negative side
      const Quad got = FofxQ(x, n);
      const Ref want = Reference(ToRef(x), n);
      const double want_d = static_cast<double>(want);
      // Agreement beyond the double: the quadruple value is within a few
      // of its own rounding units of the reference.
      const Ref rel = want == 0 ? Ref(0) : abs((ToRef(got) - want) / want);
      EXPECT_LT(static_cast<double>(rel), 1e-32) << "at x = " << static_cast<double>(x);
      if (static_cast<double>(got) != want_d) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(QuadCatalogueTest, IntegerPowersAndOutsideTheCatalogue) {
  EXPECT_TRUE(PowQ(2, 10) == 1024);
  EXPECT_TRUE(PowQ(-2, 3) == -8);
  EXPECT_TRUE(PowQ(2, -2) == Quad(0.25));
  EXPECT_TRUE(PowQ(7, 0) == 1);
  EXPECT_TRUE(PowQ(-3, 20) == Quad(3486784401.0));
  EXPECT_TRUE(PowQ(-3, 19) == Quad(-1162261467.0));
  EXPECT_TRUE(FofxQ(2, 4) == 8);
  const Quad none = FofxQ(2, 61);
  EXPECT_TRUE(none != none);
  const Quad neg = FofxQ(-1, 24);
  EXPECT_TRUE(neg != neg);
}

struct SuitCase {
  double xmin, xmax;
  FormulaTerm term;
  bool suitable;
};

TEST(QuadCatalogueTest, SuitabilityOnQuadrupleRanges) {
  const Quad tiny = static_cast<Quad>(1e-300) * static_cast<Quad>(1e-200);
  const SuitCase cases[] = {
      {-1.0, 1.0, {1, 2, 0}, true},        // X
      {1.0, 99.0, {1, 9, 0}, true},        // X**8: M < 100
      {1.0, 100.0, {1, 9, 0}, false},
      {0.0, 5.0, {1, 22, 0}, true},        // X**(1./4.): xmin >= 0
      {0.0, 5.0, {1, 20, 0}, false},       // ALOG(X): xmin > 0
      {0.04, 25.0, {1, 34, 0}, true},      // EXP(X)/X
      {0.03, 1.0, {1, 34, 0}, false},
      {-5.0, -1.0, {1, 11, 0}, true},      // X**(-1) on one side of zero
      {0.0, 6.28, {1, 41, 0}, true},       // SIN(X)
      {0.0, 6.4, {1, 41, 0}, false},
      {5.0, 5.0, {1, 1, 0}, true},         // the constant
      {1e40, 1e41, {1, 20, 0}, true},      // beyond the single range
      {1e40, 1e41, {1, 2, 0}, false},
      {-8.8, -3.1, {2, 0, 10}, true},      // powers beyond the catalogue
      {-8.8, -3.1, {2, 0, -12}, true},
      {-1.0, 1.0, {2, 0, -12}, false},
      {-1.0, 1.0, {2, 0, 21}, false},
      {1.0, 61.0, {2, 0, 9}, false},       // X**9 by its catalogue rule
      {1.0, 59.0, {2, 0, 9}, true},
  };
  for (const SuitCase& c : cases) {
    SCOPED_TRACE(TermName(c.term) + " on " + std::to_string(c.xmin) + ".." +
                 std::to_string(c.xmax));
    EXPECT_EQ(SuitTermQ(c.xmin, c.xmax, c.term), c.suitable);
  }
  // A value just below zero rounds to -0.0 in single precision, yet the
  // root and the logarithm stay refused.
  EXPECT_FALSE(SuitQ(-tiny, 1, 24));
  EXPECT_FALSE(SuitQ(tiny - tiny, 1, 20));
  EXPECT_TRUE(SuitQ(tiny - tiny, 1, 24));
  const Quad nan = FofxQ(1, 0);
  EXPECT_FALSE(SuitQ(nan, 1, 2));
}

TEST(QuadCatalogueTest, TermNames) {
  const std::pair<FormulaTerm, const char*> cases[] = {
      {{0, 1, 0}, "1."},         {{1, 11, 0}, "X**(-1)"},   {{1, 20, 0}, "ALOG(X)"},
      {{1, 43, 0}, "SIN(3.*X)"}, {{1, 60, 0}, "COS(10.*X)"}, {{1, 0, 12}, "X**12"},
      {{1, 0, -12}, "X**(-12)"}, {{1, 0, 3}, "X**3"},        {{1, 0, 1}, "X"},
      {{1, 0, -2}, "X**(-2)"},   {{1, 0, 0}, "1."},
  };
  for (const auto& [term, name] : cases) EXPECT_EQ(TermName(term), name);
}

}  // namespace
}  // namespace velto::engine
