// SPDX-License-Identifier: MIT
// Review and correction of the data through the stream face.
#include "input/verify.h"

#include <gtest/gtest.h>

#include <string>

#include "state/shared_state.h"
#include "support/memory_env.h"

namespace velto {
namespace {

// Both prompts that begin with a newline follow the echo of the previous answer, so a blank line
// shows in the output before them.
const char kColumnAsk[] = "\nverify data... enter desired column ";
const char kChangeAsk[] = "do you want to change any of these?(Y/N)";
const char kPointHint[] = "\nenter RETURN (or ENTER) to quit\n";

// Three columns of five points: column j of point i holds 10 * j + i + 0.5.
void FiveByThree() {
  G.NCOLS = 3;
  G.NPTS = 5;
  // DATTAB takes the column first and the point second, both from 1, so DATTAB(2, 3) is 23.5. All
  // fifteen values differ and are exact in a float, so a mixed-up index shows and EXPECT_EQ can
  // compare them.
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 3; ++j) G.DATTAB(j, i) = 10.0f * static_cast<float>(j) + static_cast<float>(i) + 0.5f;
}

// A record of 80 characters without a line end fills its row.
std::string Row80(const std::string& text) { return text + std::string(80 - text.size(), ' ') + "\n"; }

TEST(Verify, ListsAColumnAndChangesValues) {
  // Of the two empty lines at the end, the first leaves the point loop and the second answers the
  // repeated column question and quits.
  ScriptedRun run("2\nY\n3 7.25\n4\n5, 1E2\n\n\n");
  FiveByThree();
  // SCANUM reports 0 or 1, so 42 can't be mistaken for a status left behind by a scan.
  G.IERR = 42;
  VERIFY();
  EXPECT_EQ(run.Out(), std::string(kColumnAsk) + "2\n" +
                           "\n"
                           "  K       X2\n"
                           "  1   21.500    \n"
                           "  2   22.500    \n"
                           "  3   23.500    \n"
                           "  4   24.500    \n"
                           "  5   25.500    \n"
                           "\n" +
                           kChangeAsk + "Y\n" + kPointHint +
                           "enter K,X2 3 7.25\n"
                           "enter K,X2 4\n"
                           "enter K,X2 5, 1E2\n"
                           "enter K,X2 \n" +
                           kColumnAsk + "\n");
  EXPECT_EQ(G.DATTAB(2, 3), 7.25f);
  EXPECT_EQ(G.DATTAB(2, 4), 0.0f);  // the point number alone sets 0.0
  EXPECT_EQ(G.DATTAB(2, 5), 100.0f);
  // An untouched point of the same column and a changed point's neighbour in column 3 show that
  // only the addressed cells were written.
  EXPECT_EQ(G.DATTAB(2, 1), 21.5f);
  EXPECT_EQ(G.DATTAB(3, 3), 33.5f);
  EXPECT_EQ(G.NPTS, 5);
  EXPECT_EQ(G.NCOLS, 3);
  EXPECT_EQ(G.IERR, 42) << "the review keeps the shared status";
}

TEST(Verify, ColumnOutOfRange) {
  // 3.5 is refused because its nearest whole number is 4, and the long run of nines is beyond the
  // float range.
  for (const char* typed : {"4", "0", "-1", "3.5", "1E30", "-1E30",
                            "9999999999999999999999999999999999999999"}) {
    SCOPED_TRACE(typed);
    ScriptedRun run(std::string(typed) + "\n\n");
    FiveByThree();
    VERIFY();
    EXPECT_EQ(run.Out(), std::string(kColumnAsk) + typed + "\n" + Row80("column is out of range (1 to 3)") +
                             "if you want to quit, just hit RETURN (or ENTER)\n" + kColumnAsk +
                             "\n");
  }
}

TEST(Verify, NearestColumnIsListed) {
  // Rounding 2.6 gives column 3, where cutting off the fraction would list X2.
  ScriptedRun run("2.6\nN\n\n");
  FiveByThree();
  VERIFY();
  EXPECT_NE(run.Out().find("  K       X3\n  1   31.500    \n"), std::string::npos);
  EXPECT_NE(run.Out().find(std::string(kChangeAsk) + "N\n" + kColumnAsk), std::string::npos);
}

TEST(Verify, PointOutOfRangeAsksThePointAgain) {
  // 0 and 6 lie just outside the five points. A line that is no number ends the point loop as an
  // empty one does.
  ScriptedRun run("1\nY\n0 5\n6 5\n1E30 5\n-1E30 5\n2 8\nnot a point\n\n");
  FiveByThree();
  VERIFY();
  const std::string refused = Row80("K is out of range (1 to   5)");
  // Matching one unbroken string proves that a refusal repeats only the point prompt, not the hint
  // or the column question.
  EXPECT_NE(run.Out().find(std::string(kPointHint) + "enter K,X1 0 5\n" + refused +
                           "enter K,X1 6 5\n" + refused + "enter K,X1 1E30 5\n" + refused +
                           "enter K,X1 -1E30 5\n" + refused + "enter K,X1 2 8\n" +
                           "enter K,X1 not a point\n" + kColumnAsk + "\n"),
            std::string::npos)
      << run.Out();
  EXPECT_EQ(G.DATTAB(1, 2), 8.0f);
  // A refused number pulled back to the nearest valid point would have overwritten point 1 or 5
  // with 5.
  for (int i = 1; i <= 5; ++i) {
    if (i == 2) continue;
    EXPECT_EQ(G.DATTAB(1, i), 10.0f + static_cast<float>(i) + 0.5f);
  }
}

TEST(Verify, WrongKeysRingTheBell) {
  ScriptedRun run("1\n \nX\nN\n\n");
  FiveByThree();
  VERIFY();
  const std::string ask = kChangeAsk;
  EXPECT_NE(run.Out().find(ask + " \a\n" + ask + "X\a\n" + ask + "N\n"), std::string::npos)
      << run.Out();
}

TEST(Verify, EndsWhereverTheInputEnds) {
  struct Row {
    const char* input;
    const char* tail;  // how the output ends
  };
  // The "bad" row ends without a second column prompt, so text that is no number quits the review
  // there.
  const Row rows[] = {
      {"", "verify data... enter desired column "},
      {"bad\n", "verify data... enter desired column bad\n"},
      {"1\n", "do you want to change any of these?(Y/N)"},
      {"1\nY\n", "enter K,X1 "},
      {"1\nY\n2 3\n", "enter K,X1 2 3\nenter K,X1 "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.input);
    ScriptedRun run(r.input);
    FiveByThree();
    VERIFY();
    const std::string out = run.Out();
    const std::string tail = r.tail;
    // Without this check a shorter output would wrap the unsigned subtraction and make substr
    // throw.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  }
}

}  // namespace
}  // namespace velto
