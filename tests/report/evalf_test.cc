// SPDX-License-Identifier: MIT
// The interactive evaluation: prompt, values, refusals, the ways it ends and
// the printed copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/shared_state.h"
#include "report/evalf.h"
#include "report/report_fixture.h"
#include "support/memory_env.h"

namespace velto {
namespace {

using report_test::SetModel;
using report_test::SetTerms;

void SetRange(int column, float lo, float hi) {
  G.COLMIN(column) = lo;
  G.COLMAX(column) = hi;
}

// Y = 1 + 2*X2 + 0.5*X6**2 on a model that also names column 4.
void PolynomialFit() {
  SetModel(1, {2, 4, 6});
  SetTerms({{0, 1, 1.0f}, {2, 2, 2.0f}, {6, 3, 0.5f}});
  SetRange(2, 0, 10);
  SetRange(4, 0, 10);
  SetRange(6, 0, 10);
}

// Y = 1 + 1/X2 + ln X2 + sin X3, X2 from 1 to 4, X3 from 0 to 6.28.
void RangedFit() {
  SetModel(1, {2, 3});
  SetTerms({{0, 1, 1.0f}, {2, 11, 1.0f}, {2, 20, 1.0f}, {3, 41, 1.0f}});
  SetRange(2, 1, 4);
  SetRange(3, 0, 6.28f);
}

TEST(Evalf, PromptsForTheUsedColumnsAndShowsTheValue) {
  ScriptedRun run("3 4\n\n");
  PolynomialFit();
  EVALF();
  EXPECT_EQ(run.Out(),
            "\n"
            "enter X2,X6 3 4\n"
            "  15.000    \n"
            "\n"
            "enter X2,X6 \n"
            "\n");
  EXPECT_FALSE(G.QUIT);
  EXPECT_EQ(std::string(G.INPLIN.data(), 13), "             ");
}

TEST(Evalf, TypedValuesGoToThePromptVariablesInOrder) {
  struct Case {
    const char* typed;
    const char* value;
  };
  const Case cases[] = {
      {"3 4", "  15.000    "},
      {"3,4", "  15.000    "},
      {"3", "  7.0000    "},  // X6 missing: 0
      {"-1 -2", "  1.0000    "},
      {"2*3", "  11.500    "},
      {"1.5E1 0 99", "  31.000    "},  // the rest of the line is not looked at
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptedRun run(std::string(c.typed) + "\n\n");
    PolynomialFit();
    EVALF();
    EXPECT_EQ(run.Out(), "\nenter X2,X6 " + std::string(c.typed) + "\n" + c.value +
                             "\n\nenter X2,X6 \n\n");
  }
}

TEST(Evalf, AnEntryOutsideASuitableRangeIsRefused) {
  struct Case {
    const char* typed;
    const char* shown;  // the value or the refusal
  };
  const Case cases[] = {
      {"2 3", "  2.3343    "},  // inside both data ranges
      {"4 6.28", "  2.6331    "},
      {"0 3", "X2 outside suitable range for function 11  X**(-1)     "},
      // Both functions of X2 are unsuitable; the first one refuses.
      {"-1 3", "X2 outside suitable range for function 11  X**(-1)     "},
      {"2 6.5", "X3 outside suitable range for function 41  SIN(X)      "},
      {"2 -0.5", "X3 outside suitable range for function 41  SIN(X)      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptedRun run(std::string(c.typed) + "\n\n");
    RangedFit();
    EVALF();
    EXPECT_EQ(run.Out(), "\nenter X2,X3 " + std::string(c.typed) + "\n" + c.shown +
                             "\n\nenter X2,X3 \n\n");
  }
}

TEST(Evalf, TheWaysTheEvaluationEnds) {
  struct Case {
    const char* name;
    const char* input;
    bool read_fails;
    bool quit;
    const char* shown;
  };
  const Case cases[] = {
      {"empty line", "\n3 4\n", false, false, "\nenter X2,X6 \n\n"},
      {"blank line", "    \n3 4\n", false, false, "\nenter X2,X6     \n\n"},
      {"scanner refuses the line", "abc\n3 4\n", false, false, "\nenter X2,X6 abc\n\n"},
      {"console input ended", "", false, true, "\nenter X2,X6 \n"},
      {"read failure", "3 4\n", true, false, "\nenter X2,X6 \n"},
      {"input ends after a value", "3 4\n", false, true,
       "\nenter X2,X6 3 4\n  15.000    \n\nenter X2,X6 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRun run(c.input);
    run.env.input_read_fails = c.read_fails;
    PolynomialFit();
    EVALF();
    EXPECT_EQ(G.QUIT, c.quit);
    EXPECT_EQ(run.Out(), c.shown);
  }
}

TEST(Evalf, ALineOfZeroCharactersEndsTheEvaluation) {
  ScriptedRun run(std::string("\0\0\n3 4\n", 6));
  PolynomialFit();
  EVALF();
  EXPECT_FALSE(G.QUIT);
  EXPECT_EQ(run.Out(), "\nenter X2,X6 \n\n");  // control characters are dropped
}

TEST(Evalf, PrintedCopyHasPromptAndValuesOnOneLine) {
  ScriptedRun run("2 3\n0 3\n\n");
  G.PRCOPY = true;
  RangedFit();
  EVALF();
  EXPECT_EQ(run.Printed(),
            "\r\n"
            "enter X2,X3 2 3\r\n"
            "  2.3343    \r\n"
            "\r\n"
            "enter X2,X3 0 3\r\n"  // refused: nothing more
            "\r\n"
            "enter X2,X3 \r\n");
}

// The typed values go to the printed copy whole and as typed: a full
// 128-character line keeps its last character, and '_' or '<' among the
// values ends nothing.
TEST(Evalf, PrintedCopyHoldsTheWholeEntryAsTyped) {
  const std::string full = "2" + std::string(126, ' ') + "3";  // 128 characters
  const struct {
    std::string typed;  // the line typed
    std::string kept;   // what the line reader keeps of it
  } cases[] = {
      {full + "9", full},  // the 129th is dropped by the line reader
      {"2 3_x", "2 3_x"},
      {"2 3<x", "2 3<x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptedRun run(c.typed + "\n\n");
    G.PRCOPY = true;
    RangedFit();
    EVALF();
    EXPECT_EQ(run.Printed(), "\r\nenter X2,X3 " + c.kept +
                                   "\r\n  2.3343    \r\n\r\nenter X2,X3 \r\n");
  }
}

TEST(Evalf, ChangesOnlyItsOwnItems) {
  ScriptedRun run("2 3\n0 3\n");
  RangedFit();
  G.IERR = 7;
  static SharedState before, after;
  std::memcpy(&before, &G, sizeof G);
  EVALF();
  std::memcpy(&after, &G, sizeof G);
  EXPECT_TRUE(G.QUIT);
  EXPECT_EQ(G.IERR, 0);
  // The input ended at the last prompt, which INPLIN still holds.
  EXPECT_EQ(std::string(G.INPLIN.data(), kInputLen), "enter X2,X3 _" + std::string(115, ' '));
  after.OUTLIN = before.OUTLIN;
  after.INPLIN = before.INPLIN;
  after.SCNVAL = before.SCNVAL;
  after.IERR = before.IERR;
  after.QUIT = before.QUIT;
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

}  // namespace
}  // namespace velto
