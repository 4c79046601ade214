// SPDX-License-Identifier: MIT
// Automatic term selection: the dialogue, the steps and their acceptance,
// the decisions on a first step without a score and on the end of input,
// the sort, and the basis table against evaluating the functions afresh.
#include "fit/seltrm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "format/format.h"
#include "console/printer.h"
#include "state/shared_state.h"
#include "fit/fit_support.h"
#include "fit/termfit.h"
#include "engine/catalogue.h"
#include "support/memory_env.h"

namespace velto {
namespace {

using SuitTable = Mat<bool, kMaxCols, kFunctions>;

using Points = std::vector<std::vector<float>>;

// y = 10 + 3 SIN(X) + COS(2.*X) over one period: the three terms are
// orthogonal, and every step up to the fifth is accepted.
Points TrigSum() {
  Points pts;
  for (int i = 0; i < 32; ++i) {
    const float x = static_cast<float>(6.283185307179586 * i / 32);
    pts.push_back({static_cast<float>(10.0 + 3.0 * FOFX(x, 41) + FOFX(x, 52)), x});
  }
  return pts;
}

// y = 50 + 4 X2 + 2 X3**3 (+ a small fixed pattern) on a 7 x 5 grid
// symmetric about 0: odd functions of one variable are orthogonal to every
// function of the other and to the constant. Without the pattern the third
// step fits exactly.
Points GridSum(double pattern) {
  Points pts;
  int i = 0;
  for (int a = -3; a <= 3; ++a) {
    for (int b = -2; b <= 2; ++b, ++i) {
      const double e = pattern * (((i * 37) % 11) - 5) / 5.0;
      pts.push_back({static_cast<float>(50.0 + 4.0 * a + 2.0 * b * b * b + e),
                     static_cast<float>(a), static_cast<float>(b)});
    }
  }
  return pts;
}

// A level of 10 with a fixed pattern of noise over x = 1..20: the fifth
// step fits noise and its F-value falls to 100 or below.
Points NoisyLevel() {
  Points pts;
  for (int i = 0; i < 20; ++i)
    pts.push_back({static_cast<float>(10.0 + 3.5 * (((i * 37) % 11) - 5) / 5.0),
                   static_cast<float>(1 + i)});
  return pts;
}

// Every row of the term table shown, in order.
std::vector<std::string> Rows(const std::string& out) {
  std::vector<std::string> rows;
  size_t at = out.find("term variable function        residual");
  if (at == std::string::npos) return rows;
  at = out.find('\n', at) + 1;
  for (;;) {
    const size_t end = out.find('\n', at);
    if (end == std::string::npos || end == at) break;
    rows.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  return rows;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

void SetAuto(const Points& pts, const std::vector<int>& xcols) {
  SetData(pts);
  SetModel(1, xcols, true);
}

TEST(Seltrm, TermLimitAnswers) {
  struct Case {
    const char* answers;  // lines before the trig answer
    int prompts;
    int steps;
  };
  const Case cases[] = {
      {"3\n", 1, 3},
      {"2.6\n", 1, 3},
      {"2.5\n", 1, 3},
      {"1.49\n", 1, 1},
      {"0\n\nthree\n21\n1E30\n-2\n2\n", 7, 2},
      {"  4  \n", 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    ScriptedRun run(std::string(c.answers) + "Y\n");
    SetAuto(TrigSum(), {2});
    FITMOD();
    EXPECT_EQ(G.IERR, 0);
    EXPECT_FALSE(G.QUIT);
    EXPECT_EQ(Count(run.Out(), "enter maximum number of terms (1 to 20)"), c.prompts);
    EXPECT_EQ(Rows(run.Out()).size(), static_cast<size_t>(c.steps) + 1);
    EXPECT_EQ(G.NTERM, c.steps);
  }
}

TEST(Seltrm, PromptShowsTheLimitInTwoColumns) {
  ScriptedRun run("1\n");
  SetAuto({{1, 1}, {2, 2}, {4, 3}}, {2});
  FITMOD();
  EXPECT_EQ(run.Out().substr(0, 40), "enter maximum number of terms (1 to  2)1");
}

TEST(Seltrm, EndOfInputAtTheTermLimitEndsTheRun) {
  ScriptedRun run("0\n");
  SetAuto(TrigSum(), {2});
  FITMOD();
  EXPECT_TRUE(G.QUIT);
  EXPECT_EQ(run.Out(),
            "enter maximum number of terms (1 to 20)0\n"
            "enter maximum number of terms (1 to 20)\n");
}

TEST(Seltrm, EndOfInputAtTheTrigQuestionEndsTheRun) {
  ScriptedRun run("3\n");
  SetAuto(TrigSum(), {2});
  FITMOD();
  EXPECT_TRUE(G.QUIT);
  EXPECT_EQ(run.Out(),
            "enter maximum number of terms (1 to 20)3\n"
            "use trig functions (SIN/COS) for X2?(Y/N)\n");
}

TEST(Seltrm, ReadFailureAsksAgain) {
  ScriptedRun run("3\nY\n");
  run.env.input_read_fails = true;
  SetAuto(TrigSum(), {2});
  FITMOD();
  EXPECT_FALSE(G.QUIT);
  EXPECT_EQ(G.IERR, 0);
  EXPECT_EQ(G.NTERM, 3);
  EXPECT_EQ(run.Out().substr(0, 81),
            "enter maximum number of terms (1 to 20)\n"
            "enter maximum number of terms (1 to 20)3\n");
}

TEST(Seltrm, TrigAnswerChoosesTheFamily) {
  {
    ScriptedRun run("5\nq\ny\n");
    SetAuto(TrigSum(), {2});
    FITMOD();
    // A wrong key rings the bell and the question comes again.
    EXPECT_NE(run.Out().find("(Y/N)Q\a\nuse trig functions (SIN/COS) for X2?(Y/N)Y\n"),
              std::string::npos);
    for (const std::string& row : Rows(run.Out())) {
      if (row.substr(0, 3) == "  0") continue;
      const std::string name = row.substr(14, 12);
      EXPECT_TRUE(name == "1.          " || name.substr(0, 4) == "SIN(" ||
                  name.substr(0, 4) == "COS(")
          << row;
    }
  }
  {
    ScriptedRun run("5\nN\n");
    SetAuto(TrigSum(), {2});
    FITMOD();
    for (const std::string& row : Rows(run.Out())) {
      const std::string name = row.substr(14, 12);
      EXPECT_NE(name.substr(0, 4), "SIN(") << row;
      EXPECT_NE(name.substr(0, 4), "COS(") << row;
    }
  }
}

TEST(Seltrm, NoTrigQuestionWhenTheRangeDoesNotSuitSines) {
  ScriptedRun run("2\n");
  SetAuto(NoisyLevel(), {2});
  FITMOD();
  EXPECT_EQ(run.Out().find("use trig"), std::string::npos);
  for (const std::string& row : Rows(run.Out())) EXPECT_EQ(row.find("SIN("), std::string::npos);
}

TEST(Seltrm, FindsTheTermsOfAKnownSum) {
  {
    ScriptedRun run("3\nY\n");
    SetAuto(TrigSum(), {2});
    FITMOD();
    ASSERT_EQ(G.IERR, 0);
    ASSERT_EQ(G.NTERM, 3);
    const int fun[3] = {1, 41, 52};
    const int col[3] = {0, 2, 2};
    const float coef[3] = {10.0f, 3.0f, 1.0f};
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(G.TFUN(k), fun[k - 1]);
      EXPECT_EQ(G.TCOL(k), col[k - 1]);
      EXPECT_NEAR(G.COEF(k), coef[k - 1], 1e-5);
    }
    // The step that brings the third term is accepted like the others.
    EXPECT_EQ(Rows(run.Out()).size(), 4u);
  }
  {
    ScriptedRun run("3\nN\nN\n");
    SetAuto(GridSum(0.01), {2, 3});
    FITMOD();
    ASSERT_EQ(G.IERR, 0);
    ASSERT_EQ(G.NTERM, 3);
    // Chosen as 1., X3**3, X2; sorted by column.
    EXPECT_EQ(G.TCOL(1), 0);
    EXPECT_EQ(G.TFUN(1), 1);
    EXPECT_EQ(G.TCOL(2), 2);
    EXPECT_EQ(G.TFUN(2), 2);
    EXPECT_EQ(G.TCOL(3), 3);
    EXPECT_EQ(G.TFUN(3), 4);
    EXPECT_NEAR(G.COEF(1), 50.0f, 1e-3);
    EXPECT_NEAR(G.COEF(2), 4.0f, 1e-3);
    EXPECT_NEAR(G.COEF(3), 2.0f, 1e-3);
  }
}

TEST(Seltrm, ExactFitStopsAndDropsItsTerm) {
  ScriptedRun run("8\nN\nN\n");
  SetAuto(GridSum(0.0), {2, 3});
  FITMOD();
  ASSERT_EQ(G.IERR, 0);
  const std::vector<std::string> rows = Rows(run.Out());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3], "  3    X=X2   X             0.00000E+00  1.00000E+00  0.00000E+00");
  // The final fit has one term fewer than the last row.
  EXPECT_EQ(G.NTERM, 2);
  EXPECT_EQ(G.TFUN(1), 1);
  EXPECT_EQ(G.TFUN(2), 4);
  EXPECT_EQ(G.TCOL(2), 3);
}

TEST(Seltrm, RejectedLastStepLosesItsTerm) {
  ScriptedRun run("8\n");
  SetAuto(NoisyLevel(), {2});
  FITMOD();
  ASSERT_EQ(G.IERR, 0);
  const std::vector<std::string> rows = Rows(run.Out());
  ASSERT_EQ(rows.size(), 6u);
  // Row 5: F-value 7.71167E+01 is not above 100.
  EXPECT_EQ(rows[5].substr(52), "  7.71167E+01");
  EXPECT_EQ(G.NTERM, 4);
}

TEST(Seltrm, LargeCompactnessEndsTheSelection) {
  ScriptedRun run("20\n");
  SetAuto(NistData("Filip"), {2});
  FITMOD();
  ASSERT_EQ(G.IERR, 0);
  const std::vector<std::string> rows = Rows(run.Out());
  ASSERT_GE(rows.size(), 3u);
  const float c = std::stof(rows.back().substr(39, 13));
  EXPECT_GE(c, 10.0f);
  for (size_t r = 1; r + 1 < rows.size(); ++r) EXPECT_LT(std::stof(rows[r].substr(39, 13)), 10.0f);
  EXPECT_EQ(G.NTERM, static_cast<int>(rows.size()) - 2);
}

TEST(Seltrm, LimitOfOneKeepsTheTermEvenWhenRejected) {
  // 1.2 SIN(X) + COS(2.*X): the first step explains 59 per cent; F = 44.6.
  Points pts;
  for (int i = 0; i < 32; ++i) {
    const float x = static_cast<float>(6.283185307179586 * i / 32);
    pts.push_back({static_cast<float>(1.2 * FOFX(x, 41) + FOFX(x, 52)), x});
  }
  for (const char* limit : {"1\n", "5\n"}) {
    SCOPED_TRACE(limit);
    ScriptedRun run(std::string(limit) + "Y\n");
    SetAuto(pts, {2});
    FITMOD();
    ASSERT_EQ(G.IERR, 0);
    EXPECT_EQ(Rows(run.Out()).size(), 2u);
    EXPECT_EQ(G.NTERM, 1);
    EXPECT_EQ(G.TFUN(1), 41);
  }
}

TEST(Seltrm, InterceptChosenLaterSortsFirst) {
  Points pts;
  for (int i = 0; i < 8; ++i) {
    const float x = (i < 4 ? -10.0f : 10.0f) * static_cast<float>(1 + i % 4);
    pts.push_back({static_cast<float>(5 + 2 * x + 0.01 * ((i * 37) % 11 - 5)), x});
  }
  ScriptedRun run("2\n");
  SetAuto(pts, {2});
  FITMOD();
  ASSERT_EQ(G.IERR, 0);
  const std::vector<std::string> rows = Rows(run.Out());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].substr(0, 26), "  1    X=X2   X           ");
  EXPECT_EQ(rows[2].substr(0, 26), "  2    X=X0   1.          ");
  EXPECT_EQ(G.TCOL(1), 0);
  EXPECT_EQ(G.TFUN(1), 1);
  EXPECT_EQ(G.TCOL(2), 2);
}

TEST(Seltrm, EqualScoresGoToTheEarlierVariableAndLowerFunction) {
  // Columns 2 and 3 are equal; on -1, 0, 1 the odd powers are all equal.
  Points pts;
  const float xs[5] = {-1, 0, 1, 1, -1};
  const float ys[5] = {-2, 0.5f, 2, 2.5f, -2};
  for (int i = 0; i < 5; ++i) pts.push_back({ys[i], xs[i], xs[i]});
  for (const std::vector<int>& order : {std::vector<int>{2, 3}, std::vector<int>{3, 2}}) {
    ScriptedRun run("1\nN\nN\n");
    SetAuto(pts, order);
    FITMOD();
    ASSERT_EQ(G.IERR, 0);
    EXPECT_EQ(G.TCOL(1), order[0]);
    EXPECT_EQ(G.TFUN(1), 2);
  }
}

TEST(Seltrm, SingularStepShowsItsFiguresAndIsRejected) {
  // After the intercept the residual is orthogonal to every candidate: the
  // second step repeats the intercept. Its figures come from the first
  // coefficient and whatever the second held (5.0).
  ScriptedRun run("2\n");
  SetAuto({{11, -20}, {9, -20}, {11, 20}, {9, 20}}, {2});
  G.COEF(2) = 5.0f;
  FITMOD();
  ASSERT_EQ(G.IERR, 0);
  const std::vector<std::string> rows = Rows(run.Out());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], "  2    X=X0   1.            1.04000E+02  1.23762E+00  2.88462E+00");
  EXPECT_EQ(G.NTERM, 1);
  EXPECT_EQ(G.COEF(1), 10.0f);
}

TEST(Seltrm, SingularFirstStepFails) {
  // Only X scores, and its sum of squares is below the tolerance.
  ScriptedRun run("2\n");
  SetAuto({{-2, -2e-20f}, {-1, -1e-20f}, {1, 1e-20f}, {2, 2e-20f}}, {2});
  FITMOD();
  EXPECT_EQ(G.IERR, 2);
  const std::vector<std::string> rows = Rows(run.Out());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].substr(0, 26), "  1    X=X2   X           ");
  EXPECT_EQ(run.Out().substr(run.Out().size() - 2), "\n\n");
  EXPECT_EQ(run.Out().find("coefficient"), std::string::npos);
}

TEST(Seltrm, FirstStepWithoutAScoreFails) {
  // Every function of x takes one value at x = -20 and one at 20, and y
  // sums to 0 at each: nothing scores. An earlier successful selection
  // must not lend its term.
  for (int run_no = 0; run_no < 2; ++run_no) {
    {
      ScriptedRun before("2\n");
      SetAuto(NoisyLevel(), {2});
      FITMOD();
      ASSERT_EQ(G.IERR, 0);
    }
    ScriptedRun run("2\n");
    SetAuto({{1, -20}, {-1, -20}, {1, 20}, {-1, 20}}, {2});
    FITMOD();
    EXPECT_EQ(G.IERR, 3);
    EXPECT_FALSE(G.QUIT);
    EXPECT_EQ(run.Out(),
              "enter maximum number of terms (1 to  3)2\n"
              "\n"
              "term variable function        residual   compactness    F-value\n"
              "  0    none   none          4.00000E+00  1.00000E+00  0.00000E+00\n"
              "\n");
  }
}

TEST(Seltrm, HugeValuesEndInAFailureOrFiguresNotACrash) {
  const Points sets[] = {
      {{1e20f, 1}, {2e20f, 2}, {3e20f, 3}, {-1e20f, 4}},
      {{3e38f, 59}, {-3e38f, 58}, {1e38f, 57}, {2e38f, 1}, {1, 2}},
      {{1e-30f, 1}, {2e-30f, 2}, {-1e-30f, 3}, {0, 4}},
  };
  for (const Points& pts : sets) {
    ScriptedRun run("3\nN\n");
    SetAuto(pts, {2});
    FITMOD();
    EXPECT_FALSE(G.QUIT);
    EXPECT_GE(Rows(run.Out()).size(), 1u);
    if (G.IERR == 0) {
      EXPECT_GE(G.NTERM, 1);
      EXPECT_LE(G.NTERM, 3);
    }
  }
}

TEST(Seltrm, TermTableGoesToThePrintedCopy) {
  ScriptedRun run("3\nY\n");
  SetAuto(TrigSum(), {2});
  G.PRCOPY = true;
  FITMOD();
  const std::string& printed = run.Printed();
  // Rows and tables, not the questions.
  EXPECT_EQ(printed.find("enter maximum"), std::string::npos);
  EXPECT_EQ(printed.find("use trig"), std::string::npos);
  EXPECT_NE(printed.find("\r\nterm variable function        residual   compactness    "
                                 "F-value\r\n  0    none   none          3.36000E+03"),
            std::string::npos);
  EXPECT_EQ(Count(printed, "\r\n"), 1 + 1 + 4 + 1 + 1 + 3 + 1 + 1 + 1);
}

TEST(Seltrm, ShsortExampleAndOrders) {
  int16_t key[4] = {3, 0, 2, 1};
  int16_t carried[4] = {30, 1, 20, 10};
  SHSORT(key, carried, 4, true);
  const int16_t want_key[4] = {0, 1, 2, 3};
  const int16_t want_carried[4] = {1, 10, 20, 30};
  EXPECT_EQ(0, std::memcmp(key, want_key, sizeof key));
  EXPECT_EQ(0, std::memcmp(carried, want_carried, sizeof carried));
  SHSORT(key, carried, 4, false);
  EXPECT_EQ(key[0], 3);
  EXPECT_EQ(carried[0], 30);
  EXPECT_EQ(key[3], 0);
  EXPECT_EQ(carried[3], 1);
  // n = 0 and 1 touch nothing.
  int16_t one[1] = {7}, with[1] = {8};
  SHSORT(one, with, 0, true);
  SHSORT(one, with, 1, true);
  EXPECT_EQ(one[0], 7);
  EXPECT_EQ(with[0], 8);

  // Random keys: sorted, and every pair kept.
  std::mt19937 gen(7);
  for (int n = 2; n <= 20; ++n) {
    int16_t k[20], c[20];
    long pairs = 0;
    for (int i = 0; i < n; ++i) {
      k[i] = static_cast<int16_t>(gen() % 10);
      c[i] = static_cast<int16_t>(i);
      pairs += k[i] * 100 + c[i];
    }
    SHSORT(k, c, n, true);
    long after = 0;
    for (int i = 0; i < n; ++i) {
      if (i > 0) {
        EXPECT_LE(k[i - 1], k[i]);
      }
      after += k[i] * 100 + c[i];
    }
    EXPECT_EQ(pairs, after);
  }
}

// The whole printed output of selections and final fits, as checked in:
// the same bytes in every build and with every compiler.
TEST(Seltrm, PrintedTablesAsCheckedIn) {
  struct Case {
    const char* file;
    const char* answers;
    Points pts;
    std::vector<int> xcols;
  };
  const Case cases[] = {
      {"worst8.sel.out", "20\n", PlainData("worst8.dat"), {2, 3, 4, 5, 6, 7, 8, 9}},
      {"Longley.sel.out", "15\n", NistData("Longley"), {2, 3, 4, 5, 6, 7}},
      {"Filip.sel.out", "20\n", NistData("Filip"), {2}},
      {"Pontius.sel.out", "20\n", NistData("Pontius"), {2}},
      {"trig.sel.out", "20\nY\n", TrigSum(), {2}},
      {"grid.sel.out", "20\nN\nN\n", GridSum(0.01), {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScriptedRun run(c.answers);
    SetAuto(c.pts, c.xcols);
    FITMOD();
    EXPECT_EQ(G.IERR, 0);
    ExpectSameAsFile(c.file, run.Out());
  }
}

// The sums of one scoring step as they are stated: every suitable function
// evaluated at every point, each sum rounded after each addition.
void FreshSums(const SuitTable& suitab, int j, Vec<float, kFunctions>* sf,
               Vec<float, kFunctions>* sff) {
  const int c = G.ICOL(j + 1);
  for (int f = 1; f <= kFunctions; ++f) {
    (*sf)(f) = 0.0f;
    (*sff)(f) = 1.0E-19f;
  }
  for (int i = 1; i <= G.NPTS; ++i) {
    for (int f = 1; f <= kFunctions; ++f) {
      if (!suitab(c, f)) continue;
      const double v = FOFX(G.DATTAB(c, i), f);
      (*sf)(f) = static_cast<float>((*sf)(f) + static_cast<double>(G.RESID(i)) * v);
      (*sff)(f) = static_cast<float>((*sff)(f) + v * v);
    }
  }
}

// The selection as it is stated, evaluating every function afresh at every
// step; the steps' rows, terms and final fit must match SELTRM's bit for bit.
struct Step {
  int col, fun;
  float s, c, f;
};

std::vector<Step> FreshSelection(int limit) {
  SuitTable suitab;
  for (int j = 1; j <= G.NIND; ++j) {
    const int c = G.ICOL(j + 1);
    for (int f = 1; f <= kFunctions; ++f) suitab(c, f) = SUIT(G.COLMIN(c), G.COLMAX(c), f);
    if (suitab(c, 41))
      for (int f = 41; f <= 60; ++f) suitab(c, f) = false;
  }
  float t = 0.0f;
  for (int i = 1; i <= G.NPTS; ++i) {
    const float y = G.DATTAB(G.ICOL(1), i);
    t = static_cast<float>(t + static_cast<double>(y) * y);
    G.RESID(i) = y;
  }
  float s = t;
  bool intercept = false;
  int best_col = 0, best_fun = 0;
  std::vector<Step> steps;
  G.NTERM = 0;
  for (;;) {
    const int n = ++G.NTERM;
    float best = 0.0f;
    for (int j = 1; j <= G.NIND; ++j) {
      const int c = G.ICOL(j + 1);
      Vec<float, kFunctions> sf, sff;
      FreshSums(suitab, j, &sf, &sff);
      for (int f = 1; f <= kFunctions; ++f) {
        bool earlier = false;
        for (int k = 1; k < n; ++k) earlier |= G.TCOL(k) == c && G.TFUN(k) == f;
        if ((f == 1 && intercept) || earlier || !suitab(c, f)) continue;
        const float q = static_cast<float>(static_cast<double>(sf(f)) * sf(f) / sff(f) / s);
        if (std::fabs(q) > std::fabs(best)) {
          best = q;
          best_col = c;
          best_fun = f;
        }
      }
    }
    if (best_fun == 1) {
      intercept = true;
      best_col = 0;
    }
    G.TCOL(n) = static_cast<int16_t>(best_col);
    G.TFUN(n) = static_cast<int16_t>(best_fun);
    DESCOL(n);
    NRMFIT();
    const float previous = s;
    const Figures fig = FITSTA();
    s = fig.S;
    steps.push_back({best_col, best_fun, fig.S, fig.C, fig.F});
    const bool ok = G.IERR == 0 && s < previous && fig.C < 10.0f && fig.F > 100.0f;
    if (!(s > 1.0E-18f && n < limit && ok)) {
      if (!ok) G.NTERM = static_cast<int16_t>(n - 1 > 1 ? n - 1 : 1);
      break;
    }
  }
  return steps;
}

TEST(Seltrm, SameAsEvaluatingAfreshEveryStep) {
  struct Case {
    const char* name;
    Points pts;
    std::vector<int> xcols;
  };
  const Case cases[] = {
      {"worst8", PlainData("worst8.dat"), {2, 3, 4, 5, 6, 7, 8, 9}},
      {"Longley", NistData("Longley"), {2, 3, 4, 5, 6, 7}},
      {"Filip", NistData("Filip"), {2}},
      {"noisy", NoisyLevel(), {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRun fresh("");
    SetAuto(c.pts, c.xcols);
    const int limit = G.MAXTRM;
    const std::vector<Step> steps = FreshSelection(limit);
    const int nterm = G.NTERM;
    Vec<float, kMaxPoints> resid = G.RESID;
    Vec<float, kMaxTerms> coef = G.COEF;

    ScriptedRun run(std::to_string(limit) + "\nN\nN\nN\nN\nN\nN\nN\nN\n");
    SetAuto(c.pts, c.xcols);
    ASSERT_TRUE(SELTRM());
    const std::vector<std::string> rows = Rows(run.Out());
    ASSERT_EQ(rows.size(), steps.size() + 1);
    for (size_t r = 0; r < steps.size(); ++r) {
      Fmt want;
      want.I(3, static_cast<long>(r + 1)).X(4).T("X=X").I(1, steps[r].col).X(3)
          .A(12, FUNNAM(steps[r].fun)).X(1).E(12, 5, steps[r].s).X(1).E(12, 5, steps[r].c)
          .X(1).E(12, 5, steps[r].f);
      EXPECT_EQ(rows[r + 1], want.str()) << r;
    }
    // The last step's fit, before the final sort.
    EXPECT_EQ(G.NTERM, nterm);
    EXPECT_EQ(0, std::memcmp(G.RESID.data(), resid.data(), sizeof(float) * static_cast<size_t>(G.NPTS)));
    EXPECT_EQ(0, std::memcmp(G.COEF.data(), coef.data(), sizeof(float) * steps.size()));
  }
}

}  // namespace
}  // namespace velto
