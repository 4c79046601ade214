// SPDX-License-Identifier: MIT
// Keyboard entry of the data through the stream face.
#include "input/kbdent.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "state/shared_state.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "input/read_error_env.h"
#include "support/fake_terminal.h"
#include "support/memory_env.h"

namespace velto {
namespace {

const char kAsk[] = "enter number of columns of data (2 to 9)";
const char kEntry[] = "\nenter data (blank to quit)\n";

TEST(Kbdent, ThreePointsAndABlankLine) {
  ScriptedRun run("3\n1 2 3\n4 5 6\n7 8 9\n\n");
  KBDENT();
  EXPECT_EQ(run.Out(), std::string(kAsk) + "3\n" + kEntry +
                           "=1 2 3\n=4 5 6\n=7 8 9\n=\ndata points entered   3\n");
  EXPECT_FALSE(G.QUIT);
  EXPECT_EQ(G.NCOLS, 3);
  EXPECT_EQ(G.NPTS, 3);
  EXPECT_EQ(G.DATTAB(1, 1), 1.0f);
  EXPECT_EQ(G.DATTAB(3, 3), 9.0f);
}

TEST(Kbdent, ColumnCounts) {
  struct Row {
    const char* typed;
    const char* refusal;  // nullptr: taken
    int cols;
  };
  const std::vector<Row> rows = {
      {"2.5", nullptr, 3},
      {"9.4", nullptr, 9},
      {"3 4", nullptr, 3},
      {"1.4", "there must be at least 2 columns\n", 0},
      {"-3", "there must be at least 2 columns\n", 0},
      {"-1E30", "there must be at least 2 columns\n", 0},
      {"9.5", "too many columns (max=9)\n", 0},
      {"1.0E+10", "too many columns (max=9)\n", 0},
      {"1E30", "too many columns (max=9)\n", 0},
      {"9999999999999999999999999999999999999999", "too many columns (max=9)\n", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    // A refused count is asked again; 2 is then taken.
    ScriptedRun run(std::string(r.typed) + "\n2\n1 1\n2 2\n3 3\n\n");
    KBDENT();
    const std::string out = run.Out();
    // A 40-digit answer fills the prompt's row: the echo wraps once.
    const std::string wrap = sizeof kAsk - 1 + std::string(r.typed).size() == 80 ? "\n" : "";
    const std::string echo = std::string(kAsk) + r.typed + "\n" + wrap;
    if (r.refusal) {
      EXPECT_EQ(out.substr(0, out.find(kEntry)), echo + r.refusal + kAsk + "2\n");
      EXPECT_EQ(G.NCOLS, 2);
    } else {
      EXPECT_EQ(out.substr(0, out.find(kEntry)), echo);
      EXPECT_EQ(G.NCOLS, r.cols);
    }
    EXPECT_FALSE(G.QUIT);
  }
}

TEST(Kbdent, GivingUpAtTheColumnCount) {
  // A blank line, a line that does not scan, the end of the input.
  for (const char* input : {"\n", "  \n", "columns\n", ""}) {
    SCOPED_TRACE(std::string("'") + input + "'");
    ScriptedRun run(input);
    KBDENT();
    EXPECT_TRUE(G.QUIT);
    EXPECT_EQ(run.Out().find("enter data"), std::string::npos);
  }
}

TEST(Kbdent, ShortAndLongLines) {
  ScriptedRun run("3\n1 2\n1 2 3 4\n3*7\n\n");
  G.DATTAB(3, 1) = 55.0f;  // nothing of an earlier value may stay in a point
  KBDENT();
  EXPECT_EQ(G.NPTS, 3);
  const float want[3][3] = {{1, 2, 0}, {1, 2, 3}, {7, 7, 7}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(G.DATTAB(j, i), want[i - 1][j - 1]) << i << "," << j;
}

TEST(Kbdent, ALineThatDoesNotScanEndsTheEntry) {
  ScriptedRun run("2\n1 2\n2 4\nx=1, y=2\n3 6\n");
  KBDENT();
  EXPECT_EQ(run.Out(), std::string(kAsk) + "2\n" + kEntry +
                           "=1 2\n=2 4\n=x=1, y=2\ndata points entered   2\n"
                           "too few points to correlate\n");
  EXPECT_EQ(G.NPTS, 2);
  EXPECT_TRUE(G.QUIT);
}

TEST(Kbdent, TheEndOfTheInputEndsTheEntryKeepingThePoints) {
  ScriptedRun run("2\n1 2\n2 4\n3 6\n");
  KBDENT();
  EXPECT_EQ(run.Out(), std::string(kAsk) + "2\n" + kEntry +
                           "=1 2\n=2 4\n=3 6\n=\ndata points entered   3\n");
  EXPECT_EQ(G.NPTS, 3);
  EXPECT_FALSE(G.QUIT);
}

TEST(Kbdent, AFailedReadBeginsTheEntryAgain) {
  ScriptedRun run("2\n9 9\n1 2\n2 4\n3 6\n\n");
  // The third console line (after the count and "9 9") fails to be read.
  ReadErrorEnv env(&run.env, 1L << 30, 3);
  Env* previous = SetEnv(&env);
  KBDENT();
  SetEnv(previous);
  EXPECT_EQ(run.Out(), std::string(kAsk) + "2\n" + kEntry + "=9 9\n=" + kEntry +
                           "=1 2\n=2 4\n=3 6\n=\ndata points entered   3\n");
  EXPECT_EQ(G.NPTS, 3);
  EXPECT_EQ(G.DATTAB(1, 1), 1.0f);
  EXPECT_FALSE(G.QUIT);
}

TEST(Kbdent, At500PointsTheNextLineIsRefused) {
  std::string input = "2\n";
  for (int i = 1; i <= 501; ++i) input += std::to_string(i) + " 1\n";
  ScriptedRun run(input + "\n");
  KBDENT();
  const std::string out = run.Out();
  EXPECT_NE(out.find("=501 1\nmaximum number of points reached 500\ndata points entered 500\n"),
            std::string::npos);
  EXPECT_EQ(G.NPTS, 500);
  EXPECT_EQ(G.DATTAB(1, 500), 500.0f);
  EXPECT_FALSE(G.QUIT);
}

// Data pasted at "=" on a terminal, as a spreadsheet gives it: a heading and
// a remark in the paste are passed over with a note, and every pasted point
// is taken; the entry goes on until a line is typed that is no point. The
// rest of a paste the entry did not read (after the 500th point) answers
// nothing after it.
TEST(Kbdent, APastedHeadingIsPassedOver) {
  TerminalRun run;
  run.term.Type("2\r");
  run.term.Paste("T (K)\tln P\n280\t3.49\ntouch PASTED\n290\t4.15\n" + std::string(90, 'w') +
                 "\n300 4.8\n");
  run.term.Type("abc\r");
  KBDENT();
  EXPECT_EQ(G.NPTS, 3);
  EXPECT_FALSE(G.QUIT);
  EXPECT_EQ(G.DATTAB(1, 3), 300.0f);
  EXPECT_EQ(G.DATTAB(2, 2), 4.15f);
  std::vector<std::string> rows;
  char buf[kScreenCols];
  for (int r = 0; r < kScreenRows; ++r) {
    std::string row(ScreenModel().RowText(r, buf));
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty()) rows.push_back(row);
  }
  std::string cut = "line passed over: ";
  cut.append(80 - 18, 'w');
  std::string first_row = "=";
  first_row.append(79, 'w');
  const std::vector<std::string> want = {
      std::string(kAsk) + "2", "enter data (blank to quit)", "=T (K) ln P",
      "line passed over: T (K) ln P", "=280 3.49", "=touch PASTED",
      "line passed over: touch PASTED", "=290 4.15", first_row, std::string(11, 'w'), cut,
      "=300 4.8", "=abc", "data points entered   3"};
  EXPECT_EQ(rows, want);
  EXPECT_EQ(run.term.Differs(ScreenModel()), "");
}

// The note is cut to the row by characters: a heading in UTF-8 shows each
// of its characters as one cell (a wide one as two), and none is cut in two.
TEST(Kbdent, TheNoteOfAUtf8HeadingIsCutByCharacters) {
  auto repeated = [](std::string_view ch, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.append(ch);
    return s;
  };
  const struct {
    const char* what;
    std::string heading, shown;
  } cases[] = {
      // 62 of 70 degree signs (two bytes each) fit after the note's 18
      // characters.
      {"degree signs", repeated("\xc2\xb0", 70), repeated("\xc2\xb0", 62)},
      // A wide character takes two cells of the row: 31 of them fit, the
      // 32nd is not cut in two.
      {"wide characters", repeated("\xe4\xb8\xad", 40), repeated("\xe4\xb8\xad", 31)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalRun run;
    run.term.Type("2\r");
    run.term.Paste(c.heading + "\n1 2\n2 3\n3 4\n");
    run.term.Type("\r");
    KBDENT();
    EXPECT_EQ(G.NPTS, 3);
    int row = -1;
    for (int r = 0; r < run.term.rows(); ++r)
      if (run.term.Text(r).rfind("line passed over", 0) == 0) row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(run.term.Text(row), "line passed over: " + c.shown);
    EXPECT_EQ(run.term.Text(row + 1), "=1 2");
    EXPECT_EQ(run.term.Differs(ScreenModel()), "");
  }
}

TEST(Kbdent, ThePasteAfterThe500thPointAnswersNothing) {
  TerminalRun run;
  std::string paste;
  for (int i = 1; i <= 502; ++i) paste += std::to_string(i) + " 1\n";
  run.term.Type("2\r");
  run.term.Paste(paste);
  run.term.Type("typed\r");
  KBDENT();
  EXPECT_EQ(G.NPTS, 500);
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(std::string(G.INPLIN.view()).substr(0, 6), "typed ");
}

}  // namespace
}  // namespace velto
