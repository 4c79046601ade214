// SPDX-License-Identifier: MIT
// The equation solver: degenerate orders, complete pivoting, the tolerance
// on pivots and multipliers, and the order of the unknowns.
#include "engine/simeq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace velto {
namespace {

constexpr float kUntouched = -77.0f;

// A system of order n given by rows: row(i) = coefficients of equation i,
// stored column after column with leading dimension n as SIMEQ wants.
struct System {
  int n;
  float a[400];
  float b[20];
  float x[20];
  int16_t solwk[20];
  int16_t ierr = -1;

  System(int order, std::initializer_list<float> rows, std::initializer_list<float> rhs)
      : n(order) {
    int k = 0;
    for (float v : rows) {
      const int i = k / n, j = k % n;
      a[j * n + i] = v;
      ++k;
    }
    k = 0;
    for (float v : rhs) b[k++] = v;
    for (float& v : x) v = kUntouched;
    for (int16_t& v : solwk) v = -1;
  }
  void Solve() { SIMEQ(a, b, x, solwk, n, &ierr); }
};

TEST(Simeq, OrderZeroIsRefused) {
  System s(1, {2.0f}, {3.0f});
  SIMEQ(s.a, s.b, s.x, s.solwk, 0, &s.ierr);
  EXPECT_EQ(s.ierr, 1);
  EXPECT_EQ(s.x[0], kUntouched);
  EXPECT_EQ(s.a[0], 2.0f);
  EXPECT_EQ(s.b[0], 3.0f);
}

TEST(Simeq, OrderOne) {
  System s(1, {2.0f}, {3.0f});
  s.Solve();
  EXPECT_EQ(s.ierr, 0);
  EXPECT_EQ(s.x[0], 1.5f);
  // Nothing else is touched.
  EXPECT_EQ(s.a[0], 2.0f);
  EXPECT_EQ(s.b[0], 3.0f);
  EXPECT_EQ(s.solwk[0], -1);
}

TEST(Simeq, OrderOneZeroOrNaNPivotLeavesX) {
  for (float p : {0.0f, 9.9e-36f, -9.9e-36f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(p);
    System s(1, {p}, {3.0f});
    s.Solve();
    EXPECT_EQ(s.ierr, 2);
    EXPECT_EQ(s.x[0], kUntouched);
  }
}

TEST(Simeq, PivotOfExactlyTheToleranceIsAccepted) {
  System one(1, {kPivotTol}, {kPivotTol});
  one.Solve();
  EXPECT_EQ(one.ierr, 0);
  EXPECT_EQ(one.x[0], 1.0f);
  System neg(1, {-kPivotTol}, {kPivotTol});
  neg.Solve();
  EXPECT_EQ(neg.ierr, 0);
  EXPECT_EQ(neg.x[0], -1.0f);
  // The last pivot of a larger system.
  System two(2, {1.0f, 0.0f, 0.0f, kPivotTol}, {2.0f, kPivotTol});
  two.Solve();
  EXPECT_EQ(two.ierr, 0);
  EXPECT_EQ(two.x[0], 2.0f);
  EXPECT_EQ(two.x[1], 1.0f);
  System below(2, {1.0f, 0.0f, 0.0f, std::nextafter(kPivotTol, 0.0f)}, {2.0f, 1.0f});
  below.Solve();
  EXPECT_EQ(below.ierr, 2);
  EXPECT_EQ(below.x[0], kUntouched);
}

TEST(Simeq, ZeroDiagonalIsNoObstacle) {
  // x2 = 2, x1 = 3.
  System s(2, {0.0f, 1.0f, 1.0f, 0.0f}, {2.0f, 3.0f});
  s.Solve();
  EXPECT_EQ(s.ierr, 0);
  EXPECT_EQ(s.x[0], 3.0f);
  EXPECT_EQ(s.x[1], 2.0f);
}

TEST(Simeq, IdenticalEquationsAreSingular) {
  System s(2, {1.0f, 2.0f, 1.0f, 2.0f}, {3.0f, 3.0f});
  s.Solve();
  EXPECT_EQ(s.ierr, 2);
  EXPECT_EQ(s.x[0], kUntouched);
  EXPECT_EQ(s.x[1], kUntouched);
  System three(3, {1, 2, 3, 4, 5, 6, 1, 2, 3}, {1, 2, 3});
  three.Solve();
  EXPECT_EQ(three.ierr, 2);
  System zero(3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3});
  zero.Solve();
  EXPECT_EQ(zero.ierr, 2);
}

TEST(Simeq, EqualMagnitudesTakeTheFirstAndExchangeNothing) {
  // x1 + x2 + x3 = 3, x1 - x2 + x3 = 1, x1 + x2 - x3 = 1.
  System s(3, {1, 1, 1, 1, -1, 1, 1, 1, -1}, {3, 1, 1});
  s.Solve();
  ASSERT_EQ(s.ierr, 0);
  EXPECT_EQ(s.solwk[0], 1);
  EXPECT_EQ(s.solwk[1], 2);
  EXPECT_EQ(s.solwk[2], 3);
  EXPECT_EQ(s.x[0], 1.0f);
  EXPECT_EQ(s.x[1], 1.0f);
  EXPECT_EQ(s.x[2], 1.0f);
}

TEST(Simeq, TiesGoToTheLowestEquationThenPosition) {
  // Equation 1 (x1 + 2 x2 = 5) holds a 2 in position 2 before equation 2
  // (2 x1 + x2 = 4) holds one in position 1: the unknowns are exchanged,
  // the equations are not.
  System s(2, {1, 2, 2, 1}, {5, 4});
  s.Solve();
  ASSERT_EQ(s.ierr, 0);
  EXPECT_EQ(s.solwk[0], 2);
  EXPECT_EQ(s.solwk[1], 1);
  EXPECT_EQ(s.x[0], 1.0f);
  EXPECT_EQ(s.x[1], 2.0f);
  // A larger magnitude in a later equation exchanges both.
  System t(2, {1, 2, 3, 1}, {5, 5});
  t.Solve();
  ASSERT_EQ(t.ierr, 0);
  EXPECT_EQ(t.solwk[0], 1);
  EXPECT_FLOAT_EQ(t.x[0], 1.0f);
  EXPECT_FLOAT_EQ(t.x[1], 2.0f);
}

TEST(Simeq, SmallMultiplierLeavesTheEquation) {
  // Equation 2's first coefficient over the pivot is below the tolerance:
  // no update, so its right-hand side 0 stays exactly 0.
  System s(2, {1.0f, 0.5f, 1.0e-36f, 1.0f}, {2.0f, 0.0f});
  s.Solve();
  ASSERT_EQ(s.ierr, 0);
  EXPECT_EQ(s.x[1], 0.0f);
  EXPECT_EQ(s.x[0], 2.0f);
}

TEST(Simeq, MultiplierIsTestedBeforeRounding) {
  // a / p lies just below the tolerance in double but rounds up to it in
  // float: the update must not be made.
  float pivot = 0.0f, a = 0.0f;
  for (float p : {3.0f, 5.0f, 7.0f, 11.0f, 13.0f}) {
    for (int k = -4; k <= 4 && pivot == 0.0f; ++k) {
      float c = static_cast<float>(static_cast<double>(p) * kPivotTol);
      for (int step = 0; step < std::abs(k); ++step) c = std::nextafter(c, k > 0 ? 1.0f : 0.0f);
      const double q = static_cast<double>(c) / p;
      if (q < static_cast<double>(kPivotTol) && static_cast<float>(q) >= kPivotTol) {
        pivot = p;
        a = c;
      }
    }
  }
  ASSERT_NE(pivot, 0.0f);
  System s(2, {pivot, 0.5f, a, 1.0f}, {2.0f, 0.0f});
  s.Solve();
  ASSERT_EQ(s.ierr, 0);
  EXPECT_EQ(s.x[1], 0.0f);
}

TEST(Simeq, NaNPivotIsSingular) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  System s(2, {nan, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f});
  s.Solve();
  EXPECT_EQ(s.ierr, 2);
  EXPECT_EQ(s.x[0], kUntouched);
}

TEST(Simeq, CoefficientsNearTheFloatLimitAreSolvedOrSingular) {
  // Sums of such coefficients pass the float range: the solver either says
  // singular or gives a finite solution of the system as it was given.
  System s(3, {3e38f, -3e38f, 1e-30f, 3e38f, 3e38f, 1.0f, 1e-30f, 1.0f, 3e38f},
           {3e38f, 3e38f, 3e38f});
  float a[9], b[3];
  std::memcpy(a, s.a, sizeof a);
  std::memcpy(b, s.b, sizeof b);
  s.Solve();
  ASSERT_TRUE(s.ierr == 0 || s.ierr == 2) << s.ierr;
  if (s.ierr != 0) return;
  for (int i = 0; i < 3; ++i) {
    double lhs = 0.0, scale = std::fabs(static_cast<double>(b[i]));
    for (int j = 0; j < 3; ++j) {
      ASSERT_TRUE(std::isfinite(s.x[j])) << j;
      const double t = static_cast<double>(a[j * 3 + i]) * s.x[j];
      lhs += t;
      scale += std::fabs(t);
    }
    EXPECT_LE(std::fabs(lhs - b[i]), 1e-5 * scale) << "equation " << i + 1;
  }
}

TEST(Simeq, SolvesGeneralSystemsToSinglePrecision) {
  // Diagonally dominant systems with a known solution, order 2 to 20.
  std::mt19937 gen(12345);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int n = 2; n <= 20; ++n) {
    SCOPED_TRACE(n);
    double a[20][20];
    double want[20];
    for (int j = 0; j < n; ++j) want[j] = u(gen) * 10.0;
    System s(n, {}, {});
    for (int i = 0; i < n; ++i) {
      double sum = 0.0;
      for (int j = 0; j < n; ++j) {
        a[i][j] = u(gen) + static_cast<float>(i == j ? n : 0);
        s.a[j * n + i] = static_cast<float>(a[i][j]);
        sum += static_cast<double>(s.a[j * n + i]) * want[j];
      }
      s.b[i] = static_cast<float>(sum);
    }
    s.Solve();
    ASSERT_EQ(s.ierr, 0);
    for (int j = 0; j < n; ++j) EXPECT_NEAR(s.x[j], want[j], 1e-4 * 10.0) << j;
    // The unknown order is a permutation of 1..n.
    bool seen[21] = {};
    for (int k = 0; k < n; ++k) {
      ASSERT_GE(s.solwk[k], 1);
      ASSERT_LE(s.solwk[k], n);
      seen[s.solwk[k]] = true;
    }
    for (int k = 1; k <= n; ++k) EXPECT_TRUE(seen[k]);
  }
}

}  // namespace
}  // namespace velto
