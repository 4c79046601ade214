// SPDX-License-Identifier: MIT
// The model dialog through the stream face: every text, refusal and rule,
// the menu and the Shell sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "state/shared_state.h"
#include "model/modsel.h"
#include "support/memory_env.h"

namespace velto {
namespace {

const char kExample[] =
    "\n"
    "If, for example, you have 6 columns of \"free formatted\" data as follows:\n"
    "\n"
    "name    X1      X2        X3      X4       X5         X6\n"
    "       120.1  12.223  1.0095E-5  0.001   -2.344  5.441291737\n"
    "       130.4  42.156  3.1287E-5  0.051   -7.884  4.211123837\n"
    "\n"
    "To  correlate  X1=F(X2,X4,X6),  specify  the  column  of  the  dependent\n"
    "variable as 1 and the columns of the independent variables as 2,4,6.\n"
    "\n";

const char* const kMenuRows[12] = {
    " 1 1.           13 X**(-3)      25 X**(2./3.)   37 EXP(1./X)/X  49 SIN(9.*X)   ",
    " 2 X            14 X**(-4)      26 X**(3./4.)   38 EXP(-X)      50 SIN(10.*X)  ",
    " 3 X**2         15 X**(-5)      27 X**(-1./4.)  39 X*EXP(-X)    51 COS(X)      ",
    " 4 X**3         16 X**(-6)      28 X**(-1./3.)  40 EXP(-X)/X    52 COS(2.*X)   ",
    " 5 X**4         17 X**(-7)      29 X**(-1./2.)  41 SIN(X)       53 COS(3.*X)   ",
    " 6 X**5         18 X**(-8)      30 X**(-2./3.)  42 SIN(2.*X)    54 COS(4.*X)   ",
    " 7 X**6         19 X**(-9)      31 X**(-3./4.)  43 SIN(3.*X)    55 COS(5.*X)   ",
    " 8 X**7         20 ALOG(X)      32 EXP(X)       44 SIN(4.*X)    56 COS(6.*X)   ",
    " 9 X**8         21 X*ALOG(X)    33 X*EXP(X)     45 SIN(5.*X)    57 COS(7.*X)   ",
    "10 X**9         22 X**(1./4.)   34 EXP(X)/X     46 SIN(6.*X)    58 COS(8.*X)   ",
    "11 X**(-1)      23 X**(1./3.)   35 EXP(1./X)    47 SIN(7.*X)    59 COS(9.*X)   ",
    "12 X**(-2)      24 X**(1./2.)   36 X*EXP(1./X)  48 SIN(8.*X)    60 COS(10.*X)  ",
};

std::string Menu() {
  std::string m = "\nthe following functions are available:\n";
  for (const char* row : kMenuRows) m += std::string(row) + "\n";
  m += "\nYou can select several functions for each independent variable.\n"
       "Enter ? to list this menu again.\n";
  return m;
}

const char kDependent[] = "enter the column of dependent variable ";
const char kIndependent[] = "enter the columns of independent variables ";
const char kKind[] = "automatic/manual selection of functions?(A/M)";
const char kNoFunction[] = "there must be at least one function (other than 1) per variable\n";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// A data set of six columns; column 3 runs through zero, column 4 suits the
// sines, column 5 lies in 0.5..2.
struct Dialog {
  explicit Dialog(const std::string& input, int npts = 10, int ncols = 6) : run(input) {
    G.NCOLS = static_cast<int16_t>(ncols);
    G.NPTS = static_cast<int16_t>(npts);
    const float lo[9] = {0.0f, 1.0f, -2.0f, 0.0f, 0.5f, 10.0f, 1.0f, 1.0f, 1.0f};
    const float hi[9] = {10.0f, 5.0f, 3.0f, 6.28f, 2.0f, 20.0f, 2.0f, 2.0f, 2.0f};
    for (int j = 1; j <= 9; ++j) {
      G.COLMIN(j) = lo[j - 1];
      G.COLMAX(j) = hi[j - 1];
      for (int i = 1; i <= npts; ++i)
        G.DATTAB(j, i) = lo[j - 1] + (hi[j - 1] - lo[j - 1]) * static_cast<float>(i - 1) /
                                         static_cast<float>(npts > 1 ? npts - 1 : 1);
    }
    MODSEL();
  }
  // What the dialog showed after the example.
  std::string Shown() {
    const std::string& out = run.Out();
    EXPECT_EQ(out.substr(0, sizeof kExample - 1), kExample);
    return out.substr(std::min(out.size(), sizeof kExample - 1));
  }
  std::vector<int> Terms() const {
    std::vector<int> t;
    for (int k = 1; k <= G.NTERM; ++k) {
      t.push_back(G.TCOL(k));
      t.push_back(G.TFUN(k));
    }
    return t;
  }
  ScriptedRun run;
};

TEST(Modsel, ManualDialogTranscript) {
  Dialog d("1\n6 2\nm\n?\n2\n\n1\n3\n\n");
  EXPECT_FALSE(G.QUIT);
  EXPECT_FALSE(G.AUTO);
  EXPECT_EQ(d.Shown(), std::string(kDependent) + "1\n" + kIndependent + "6 2\n" + kKind +
                           "M\n" + Menu() +
                           "\n"
                           "enter function number for independent variable 2 ?\n" +
                           Menu() +
                           "enter function number for independent variable 2 2\n"
                           "enter function number for independent variable 2 \n"
                           "\n"
                           "enter function number for independent variable 6 1\n"
                           "enter function number for independent variable 6 3\n"
                           "enter function number for independent variable 6 \n");
  EXPECT_EQ(G.ICOL(1), 1);
  EXPECT_EQ(G.NIND, 2);
  EXPECT_EQ(G.ICOL(2), 2);
  EXPECT_EQ(G.ICOL(3), 6);
  EXPECT_EQ(G.MAXTRM, 9);
  EXPECT_EQ(d.Terms(), (std::vector<int>{2, 2, 0, 1, 6, 3}));
}

TEST(Modsel, MenuRowsAreSeventyNineCharacters) {
  ScriptedRun run("");
  FMENU();
  EXPECT_EQ(run.Out(), Menu());
  for (const char* row : kMenuRows) EXPECT_EQ(std::string(row).size(), 79u) << row;
}

// Answers, the message they bring, and whether the run gives up.
struct AnswerCase {
  const char* what;
  const char* input;
  int npts;
  const char* shows;  // a piece of the transcript
  bool quit;
};

TEST(Modsel, AnswersAndTheirMessages) {
  const AnswerCase cases[] = {
      {"0.4 reads as 0", "0.4\n1\n2\na\n", 10,
       "variable 0.4\ncolumn cannot be less than 1\nenter the column of dependent variable 1\n",
       false},
      {"-1E30 is refused", "-1E30\n1\n2\na\n", 10, "column cannot be less than 1\n", false},
      {"7 of 6", "7\n1\n2\na\n", 10, "no such column in data set     7\nenter the column", false},
      {"1E30 saturates and is refused", "1E30\n1\n2\na\n", 10,
       "no such column in data set 32767\n", false},
      {"independent above NCOLS", "1\n2 9\n2\na\n", 10,
       "no such column in data set     9\nenter the columns of independent variables 2\n",
       false},
      {"independent 1E30", "1\n1E30\n2\na\n", 10, "no such column in data set 32767\n", false},
      {"the dependent again", "1\n2 1\n2\na\n", 10,
       "duplicate column specified 1\nenter the columns", false},
      {"an independent twice", "1\n3 2 3\n2\na\n", 10, "duplicate column specified 3\n", false},
      {"no independent", "1\n0 2\n2\na\n", 10,
       "there must be at least 1 independent variable\nenter the columns", false},
      {"negative ends the list", "1\n-4\n2\na\n", 10,
       "there must be at least 1 independent variable\n", false},
      {"more than MAXTRM", "1\n2 3 4\n2 3\na\n", 3, "too many independent variables\n", false},
      {"empty independent line", "1\n\n1\n2\na\n", 10,
       "independent variables \nenter the column of dependent variable 1\n", false},
      {"rejected independent line", "1\nx\n1\n2\na\n", 10,
       "independent variables x\nenter the column of dependent variable 1\n", false},
      {"a key other than A or M", "1\n2\nx\na\n", 10,
       "(A/M)X\a\nautomatic/manual selection of functions?(A/M)A\n", false},
      {"empty dependent line", "\n2\n", 10, "dependent variable \n", true},
      {"rejected dependent line", "#\n", 10, "dependent variable #\n", true},
      {"input ends at the dependent column", "", 10, "dependent variable ", true},
      {"input ends at the independent columns", "1\n", 10, "independent variables ", true},
      {"input ends at the kind of choice", "1\n2\n", 10, "(A/M)\n", true},
      {"input ends at a function", "1\n2\nM\n2\n", 10,
       "independent variable 2 2\nenter function number for independent variable 2 ", true},
      {"input ends after a refusal", "1\n2\nM\n\n", 10, kNoFunction, true},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    Dialog d(c.input, c.npts);
    const std::string shown = d.Shown();
    EXPECT_NE(shown.find(c.shows), std::string::npos) << shown;
    EXPECT_EQ(G.QUIT, c.quit) << shown;
    if (!c.quit) {
      EXPECT_TRUE(G.AUTO);
      EXPECT_GE(G.NIND, 1);
      for (int j = 1; j <= G.NIND + 1; ++j) {
        EXPECT_GE(G.ICOL(j), 1);
        EXPECT_LE(G.ICOL(j), G.NCOLS);
      }
    }
  }
}

TEST(Modsel, RoundedColumnsAndSortedIndependents) {
  Dialog d("2.5\n6 2 4\nM\n2\n\n2\n\n2\n\n");
  const std::string shown = d.Shown();
  EXPECT_EQ(G.ICOL(1), 3);
  EXPECT_EQ(G.NIND, 3);
  EXPECT_EQ(G.ICOL(2), 2);
  EXPECT_EQ(G.ICOL(3), 4);
  EXPECT_EQ(G.ICOL(4), 6);
  const size_t p2 = shown.find("independent variable 2 ");
  const size_t p4 = shown.find("independent variable 4 ");
  const size_t p6 = shown.find("independent variable 6 ");
  ASSERT_NE(p6, std::string::npos);
  EXPECT_LT(p2, p4);
  EXPECT_LT(p4, p6);
  EXPECT_EQ(d.Terms(), (std::vector<int>{2, 2, 4, 2, 6, 2}));
}

TEST(Modsel, ListEndsAtZero) {
  Dialog d("1\n2 0 4\nA\n");
  EXPECT_EQ(G.NIND, 1);
  EXPECT_EQ(G.ICOL(2), 2);
  EXPECT_EQ(G.ICOL(3), 0);
  EXPECT_TRUE(G.AUTO);
}

TEST(Modsel, AutomaticChoiceLeavesTheTermList) {
  ScriptedRun run("1\n2 3\nA\n");
  G.NCOLS = 3;
  G.NPTS = 500;
  G.NTERM = 4;
  G.TFUN(1) = 7;
  MODSEL();
  EXPECT_TRUE(G.AUTO);
  EXPECT_FALSE(G.QUIT);
  EXPECT_EQ(G.MAXTRM, 20);
  EXPECT_EQ(G.NTERM, 4);
  EXPECT_EQ(G.TFUN(1), 7);
  const std::string& out = run.Out();
  EXPECT_EQ(out.substr(out.size() - 7), "(A/M)A\n");
}

// Refused function numbers, each followed by the same prompt again.
TEST(Modsel, FunctionRefusals) {
  const struct {
    const char* what;
    const char* answers;  // for variable 2, then variable 3 gets "2"
    const char* message;
    std::vector<int> terms;
  } cases[] = {
      {"above 60", "61\n2\n\n", "no such function (enter ? for list)\n", {2, 2, 3, 2}},
      {"zero", "0\n2\n\n", "no such function (enter ? for list)\n", {2, 2, 3, 2}},
      {"1E30", "1E30\n2\n\n", "no such function (enter ? for list)\n", {2, 2, 3, 2}},
      {"-1E30", "-1E30\n2\n\n", "no such function (enter ? for list)\n", {2, 2, 3, 2}},
      {"0.4 reads as 0", "0.4\n2\n\n", "no such function (enter ? for list)\n", {2, 2, 3, 2}},
      {"60.5 reads as 61", "60.5\n2\n\n", "no such function (enter ? for list)\n", {2, 2, 3, 2}},
      {"repeated function", "4\n4\n\n", "redundant function\n", {2, 4, 3, 2}},
      {"empty before any function", "\n5\n\n", kNoFunction, {2, 5, 3, 2}},
      {"only the intercept", "1\n\n5\n\n", kNoFunction, {0, 1, 2, 5, 3, 2}},
      {"rejected line closes", "#\n5\n#\n", kNoFunction, {2, 5, 3, 2}},
      {"blank before ? goes to the scanner", " ?\n5\n\n", kNoFunction, {2, 5, 3, 2}},
      {"a log for 1..5 is fine", "20\n\n", "", {2, 20, 3, 2}},
      {"1.5 reads as 2", "1.5\n\n", "", {2, 2, 3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Dialog d(std::string("1\n2 3\nM\n") + c.answers + "2\n\n");
    const std::string shown = d.Shown();
    EXPECT_FALSE(G.QUIT);
    EXPECT_NE(shown.find(std::string(c.message) + "enter function number for independent variable 2 "),
              std::string::npos)
        << shown;
    EXPECT_EQ(d.Terms(), c.terms);
  }
}

TEST(Modsel, SecondInterceptIsRefused) {
  Dialog d("1\n2 3\nM\n1\n2\n\n1\n4\n\n");
  const std::string shown = d.Shown();
  EXPECT_NE(shown.find("independent variable 3 1\n"
                       "redundant intercept (\"1\" is a special case)\n"
                       "enter function number for independent variable 3 4\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(d.Terms(), (std::vector<int>{0, 1, 2, 2, 3, 4}));
}

TEST(Modsel, UnsuitableFunctionIsRefused) {
  // Column 3 runs from -2 to 3: no negative power; column 4 suits sines.
  Dialog d("1\n3 4\nM\n11\n2\n\n41\n\n");
  const std::string shown = d.Shown();
  EXPECT_NE(shown.find("independent variable 3 11\n"
                       "function not suitable given range of variable\n"
                       "enter function number for independent variable 3 2\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(d.Terms(), (std::vector<int>{3, 2, 4, 41}));
}

TEST(Modsel, SameFunctionForAnotherColumnIsAccepted) {
  Dialog d("1\n2 3\nM\n3\n\n3\n\n");
  EXPECT_EQ(d.Terms(), (std::vector<int>{2, 3, 3, 3}));
}

TEST(Modsel, TermsInTheOrderTypedWithTheInterceptWhereTyped) {
  Dialog d("1\n2 3\nM\n3\n1\n2\n\n5\n\n");
  EXPECT_EQ(d.Terms(), (std::vector<int>{2, 3, 0, 1, 2, 2, 3, 5}));
}

// MAXTRM = 2 with two variables: one term for the first, then the second.
TEST(Modsel, RoomCheckMovesOnWithoutAnotherPrompt) {
  Dialog d("1\n3 2\nM\n2\n2\n", 3);
  const std::string shown = d.Shown();
  EXPECT_FALSE(G.QUIT);
  EXPECT_EQ(G.MAXTRM, 2);
  EXPECT_EQ(Count(shown, "enter function number for independent variable 2 "), 1u);
  EXPECT_EQ(Count(shown, "enter function number for independent variable 3 "), 1u);
  EXPECT_EQ(d.Terms(), (std::vector<int>{2, 2, 3, 2}));
}

// The room check closes a variable even when it holds only the intercept.
TEST(Modsel, RoomCheckAfterTheIntercept) {
  Dialog d("1\n2 3\nM\n1\n4\n", 3);
  EXPECT_FALSE(G.QUIT);
  EXPECT_EQ(d.Terms(), (std::vector<int>{0, 1, 3, 4}));
}

// No answer brings the term count past MAXTRM.
TEST(Modsel, TermCountStopsAtMaxtrm) {
  Dialog d("1\n2\nM\n2\n3\n4\n5\n6\n", 4);
  EXPECT_FALSE(G.QUIT);
  EXPECT_EQ(G.MAXTRM, 3);
  EXPECT_EQ(d.Terms(), (std::vector<int>{2, 2, 2, 3, 2, 4}));
  EXPECT_EQ(Count(d.Shown(), "enter function number"), 3u);
}

// Each pass through the independent-columns question starts afresh.
TEST(Modsel, RefusedIndependentLineDropsItsColumns) {
  Dialog d("1\n2 3 9\n4\nA\n");
  EXPECT_EQ(G.NIND, 1);
  EXPECT_EQ(G.ICOL(2), 4);
  EXPECT_EQ(G.ICOL(3), 0);
  EXPECT_EQ(G.ICOL(4), 0);
}

TEST(Modsel, UnreadableLineGivesUp) {
  ScriptedRun run("1\n2\n");
  G.NCOLS = 6;
  G.NPTS = 10;
  run.env.input_read_fails = true;
  MODSEL();
  EXPECT_TRUE(G.QUIT);
}

TEST(Isort, ShellSortAscending) {
  const std::vector<std::vector<int16_t>> cases = {
      {}, {5}, {2, 1}, {3, 0, 2, 1}, {6, 2, 4}, {9, 8, 7, 6, 5, 4, 3, 2},
      {4, 4, 1, 4, 1}, {-3, 32767, -32768, 0, 7, 7, 2},
  };
  for (std::vector<int16_t> a : cases) {
    std::vector<int16_t> want = a;
    std::sort(want.begin(), want.end());
    ISORT(a.data(), static_cast<int16_t>(a.size()));
    EXPECT_EQ(a, want);
  }
  int16_t guard[3] = {3, 2, 1};
  ISORT(guard, 0);
  ISORT(guard, -1);
  EXPECT_EQ(guard[0], 3);
  ISORT(guard, 2);
  EXPECT_EQ(guard[0], 2);
  EXPECT_EQ(guard[2], 1);
}

}  // namespace
}  // namespace velto
