// SPDX-License-Identifier: MIT
// Term fitting: design columns, normal equations, fit figures and the
// coefficient table, on hand-made and NIST data.
#include "fit/termfit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "console/printer.h"
#include "state/shared_state.h"
#include "fit/fit_support.h"
#include "engine/catalogue.h"
#include "support/memory_env.h"

namespace velto {
namespace {

TEST(Termfit, InterceptAloneGivesTheMean) {
  ScriptedRun run("");
  SetData({{1, 7}, {2, 9}, {3, 8}, {4, 6}});
  SetModel(1, {2}, false);
  SetTerms({{0, 1}});
  FITMOD();
  ASSERT_EQ(G.IERR, 0);
  EXPECT_EQ(G.COEF(1), 2.5f);
  // S about the mean 5, C = 4 * 2.5^2 / 30, F = 3 * (30 - 5) / 5.
  EXPECT_EQ(run.Out(),
            "\n"
            "term variable function      coefficient\n"
            "  1    X=X0   1.            2.50000E+00\n"
            "\n"
            "    residual   compactness    F-value\n"
            "  5.00000E+00  8.33333E-01  1.50000E+01\n"
            "\n");
  const Figures fig = FITSTA();
  EXPECT_EQ(fig.S, 5.0f);
  EXPECT_EQ(fig.T, 30.0f);
  EXPECT_EQ(fig.C, static_cast<float>(25.0 / 30.0));
  EXPECT_EQ(fig.F, 15.0f);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(G.RESID(i), static_cast<float>(i) - 2.5f);
}

TEST(Termfit, ExactFitShowsNoFValueAndNegativeCoefficientFillsItsField) {
  ScriptedRun run("");
  SetData({{-3, 1}, {-6, 2}, {-9, 3}, {-12, 4}, {-15, 5}});
  SetModel(1, {2}, false);
  SetTerms({{2, 2}});
  FITMOD();
  ASSERT_EQ(G.IERR, 0);
  EXPECT_EQ(G.COEF(1), -3.0f);
  EXPECT_EQ(run.Out(),
            "\n"
            "term variable function      coefficient\n"
            "  1    X=X2   X            -3.00000E+00\n"
            "\n"
            "    residual   compactness    F-value\n"
            "  0.00000E+00  1.00000E+00  0.00000E+00\n"
            "\n");
}

TEST(Termfit, IdenticalTermsAreSingularAndShowOnlyTheLineEnd) {
  ScriptedRun run("");
  SetData({{1, 1}, {3, 2}, {2, 3}, {5, 4}});
  SetModel(1, {2}, false);
  SetTerms({{0, 1}, {2, 3}, {2, 3}});
  for (int k = 1; k <= 3; ++k) G.COEF(k) = 42.0f;
  FITMOD();
  EXPECT_EQ(G.IERR, 2);
  EXPECT_EQ(run.Out(), "\n");
  EXPECT_EQ(G.COEF(1), 42.0f);
}

TEST(Termfit, NoTermsIsAFailure) {
  ScriptedRun run("");
  SetData({{1, 1}, {3, 2}, {2, 3}});
  SetModel(1, {2}, false);
  SetTerms({});
  FITMOD();
  EXPECT_EQ(G.IERR, 1);
  EXPECT_EQ(run.Out(), "\n");
}

TEST(Termfit, OverflowingFiguresPrintAsStars) {
  // The sums of squares pass the float range: S and T are infinite, C and
  // F not numbers; the fit itself is made.
  ScriptedRun run("");
  SetData({{1e20f, 1}, {2e20f, 2}, {3e20f, 3}});
  SetModel(1, {2}, false);
  SetTerms({{0, 1}});
  FITMOD();
  ASSERT_EQ(G.IERR, 0);
  EXPECT_EQ(G.COEF(1), 2e20f);
  EXPECT_NE(run.Out().find("  1    X=X0   1.            2.00000E+20\n"), std::string::npos);
  EXPECT_NE(run.Out().find("\n ************ ************ ************\n"), std::string::npos);
}

// Values the column checks admit (below 2.0E+9) under "X**2" make sums of
// squares beyond the float range: no fit is made, rather than a zero
// coefficient from an infinite pivot or coefficients that are not numbers.
TEST(Termfit, NormalEquationsBeyondTheFloatRangeAreNoFit) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> terms;
  };
  const std::vector<Case> cases = {
      {"one term", {{2, 3}}},
      {"three terms", {{0, 1}, {2, 2}, {2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRun run("");
    std::vector<std::vector<float>> data;
    for (int i = 0; i < 100; ++i)
      data.push_back({static_cast<float>(i), 1.5e9f + 3.0e6f * static_cast<float>(i)});
    SetData(data);
    SetModel(1, {2}, false);
    SetTerms(c.terms);
    G.IERR = 0;
    FITMOD();
    EXPECT_EQ(G.IERR, 4);
    EXPECT_EQ(run.Out(), "\n");  // no tables, only the closing line
  }
}

TEST(Termfit, DesignColumnOfTheInterceptIgnoresItsColumn) {
  ScriptedRun run("");
  SetData({{1, 0.5f, 4}, {2, 2, 9}, {3, 3, 16}});
  SetModel(1, {2, 3}, false);
  SetTerms({{3, 1}, {2, 24}, {3, 20}});
  for (int k = 1; k <= 3; ++k) DESCOL(k);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(G.DESIGN(1, i), 1.0f);
    EXPECT_EQ(G.DESIGN(2, i), FOFX(G.DATTAB(2, i), 24));
    EXPECT_EQ(G.DESIGN(3, i), FOFX(G.DATTAB(3, i), 20));
  }
}

TEST(Termfit, NormalEquationsAreRunningSumsOfRawValues) {
  ScriptedRun run("");
  // Each 1 added to a float sum of 2^24 is lost: every element of the
  // matrix is rounded after each addition, not once at the end.
  SetData({{1, 4096}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
  SetModel(1, {2}, false);
  SetTerms({{2, 2}});
  DESCOL(1);
  NRMFIT();
  ASSERT_EQ(G.IERR, 0);
  // A(1,1) = 2^24, not 2^24 + 7; B = 4103.
  EXPECT_EQ(G.COEF(1), static_cast<float>(4103.0 / 16777216.0));
  EXPECT_NE(G.COEF(1), static_cast<float>(4103.0 / 16777223.0));
}

TEST(Termfit, QuadraticReproducedToItsCoefficients) {
  ScriptedRun run("");
  std::vector<std::vector<float>> pts;
  for (int x = 1; x <= 12; ++x) {
    const float fx = static_cast<float>(x);
    pts.push_back({2.0f - 3.0f * fx + 0.5f * fx * fx, fx});
  }
  SetData(pts);
  SetModel(1, {2}, false);
  SetTerms({{0, 1}, {2, 2}, {2, 3}});
  FITMOD();
  ASSERT_EQ(G.IERR, 0);
  EXPECT_NEAR(G.COEF(1), 2.0f, 1e-3);
  EXPECT_NEAR(G.COEF(2), -3.0f, 1e-4);
  EXPECT_NEAR(G.COEF(3), 0.5f, 1e-5);
}

TEST(Termfit, PrintedCopyHasTheTablesButNotTheClosingLine) {
  ScriptedRun run("");
  SetData({{1, 7}, {2, 9}, {3, 8}, {4, 6}});
  SetModel(1, {2}, false);
  SetTerms({{0, 1}});
  G.PRCOPY = true;
  FITMOD();
  EXPECT_EQ(run.Printed(),
            "\r\n"
            "term variable function      coefficient\r\n"
            "  1    X=X0   1.            2.50000E+00\r\n"
            "\r\n"
            "    residual   compactness    F-value\r\n"
            "  5.00000E+00  8.33333E-01  1.50000E+01\r\n");
}

// NIST reference sets through the normal equations in single precision:
// the certified coefficients to a few digits, and the printed tables as
// checked in, the same in every build.
struct NistCase {
  const char* name;
  std::vector<std::pair<int, int>> terms;
  std::vector<double> certified;
  double rel;  // relative tolerance on each coefficient
};

TEST(Termfit, NistSets) {
  const NistCase cases[] = {
      {"Norris", {{0, 1}, {2, 2}}, {-0.262323073774029, 1.00211681802045}, 0.5},
      {"NoInt1", {{2, 2}}, {2.07438016528926}, 1e-5},
      {"Pontius",
       {{0, 1}, {2, 2}, {2, 3}},
       {0.673565789473684E-03, 0.732059160401003E-06, -0.316081871345029E-14},
       2e-2},
  };
  for (const NistCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRun run("");
    SetData(NistData(c.name));
    SetModel(1, {2}, false);
    SetTerms(c.terms);
    FITMOD();
    ASSERT_EQ(G.IERR, 0);
    for (size_t k = 0; k < c.certified.size(); ++k)
      EXPECT_NEAR(G.COEF(static_cast<int>(k) + 1), c.certified[k],
                  std::fabs(c.certified[k]) * c.rel)
          << "coefficient " << k + 1;
    ExpectSameAsFile(std::string(c.name) + ".fit.out", run.Out());
  }
}

TEST(Termfit, WamplerQuinticFollowsTheDataInSinglePrecision) {
  // y = 1 + x + ... + x^5 at x = 0..20: the normal equations of raw powers
  // lose the lower coefficients in single precision, but the fit follows
  // the data to single-precision accuracy and keeps the leading one.
  ScriptedRun run("");
  SetData(NistData("Wampler1"));
  SetModel(1, {2}, false);
  SetTerms({{0, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}});
  FITMOD();
  ASSERT_EQ(G.IERR, 0);
  EXPECT_NEAR(G.COEF(6), 1.0f, 1e-2);
  for (int i = 1; i <= G.NPTS; ++i) EXPECT_LT(std::fabs(G.RESID(i)), 3.368421e6f * 3e-5f) << i;
  ExpectSameAsFile("Wampler1.fit.out", run.Out());
}

TEST(Termfit, WamplerQuinticOnAScaledRangeGivesItsCoefficients) {
  ScriptedRun run("");
  std::vector<std::vector<float>> pts;
  for (int i = 0; i <= 20; ++i) {
    const float x = static_cast<float>(i - 10) / 10.0f;
    double y = 0.0;
    for (int p = 0; p <= 5; ++p) y += std::pow(static_cast<double>(x), p);
    pts.push_back({static_cast<float>(y), x});
  }
  SetData(pts);
  SetModel(1, {2}, false);
  SetTerms({{0, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}});
  FITMOD();
  ASSERT_EQ(G.IERR, 0);
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(G.COEF(k), 1.0f, 2e-3) << k;
}

}  // namespace
}  // namespace velto
