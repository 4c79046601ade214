// SPDX-License-Identifier: MIT
// The narrow face (a terminal narrower than 80 columns) and the stream on a
// terminal that takes no control sequences, checked through an emulator.
#include <gtest/gtest.h>

#include <string>

#include "console/face.h"
#include "console/keys.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "support/fake_terminal.h"

namespace velto {

namespace {

constexpr char kPrompt[] = "do you want a printed copy?(Y/N)_";
const std::string kShown = "do you want a printed copy?(Y/N)";
constexpr char kLeft[] = "\x1b[D";
constexpr char kHome[] = "\x1b[H";
constexpr char kEnd[] = "\x1bOF";
constexpr char kUp[] = "\x1b[A";

std::string Line() {
  std::string s(G.INPLIN.view());
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// ---- Narrow ----

TEST(NarrowFace, AWrongKeyRubsOutItsRow) {
  TerminalRun run(20, 70);
  FakeTerminal& t = run.term;
  SCRCLR();
  SCRTXT("VELTO/V1.3: Plenwick<");
  t.Type("x\x1bOP\x1b[24~y");
  EXPECT_EQ(AskKey(kPrompt, "YN \r"), 'Y');
  EXPECT_EQ(t.bells, 3);
  EXPECT_EQ(t.Text(0), "VELTO/V1.3: Plenwick");
  EXPECT_EQ(t.Text(1), kShown + "Y");
  EXPECT_EQ(t.Text(2), "");
  EXPECT_EQ(t.row, 1);
  EXPECT_EQ(t.col, 33);
  EXPECT_EQ(t.stray_controls, 0);
  EXPECT_EQ(t.unknown_sequences, 0);
}

// A prompt longer than the window takes two of its rows; a wrong key rubs
// out both.
TEST(NarrowFace, AWrongKeyRubsOutAWrappedRow) {
  TerminalRun run(20, 30);
  FakeTerminal& t = run.term;
  SCRTXT("above<");
  t.Type("qy");
  EXPECT_EQ(AskKey(kPrompt, "YN"), 'Y');
  EXPECT_EQ(t.Text(0), "above");
  EXPECT_EQ(t.Text(1), kShown.substr(0, 30));
  EXPECT_EQ(t.Text(2), kShown.substr(30) + "Y");
  EXPECT_EQ(t.Text(3), "");
}

TEST(NarrowFace, ALineIsEditedInPlace) {
  TerminalRun run(20, 70);
  FakeTerminal& t = run.term;
  SCRTXT("enter file name _");
  t.Type(std::string("abc") + kLeft + kLeft + "X" + kHome + ">" + kEnd + "!\r");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), ">aXbc!");
  EXPECT_EQ(t.Text(0), "enter file name >aXbc!");
  EXPECT_EQ(t.row, 1);
  EXPECT_EQ(t.col, 0);
  // Recall, and the next text on its own row.
  t.Type(std::string(kUp) + "?\r");
  SCRTXT("again _");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), ">aXbc!?");
  EXPECT_EQ(t.Text(1), "again >aXbc!?");
  EXPECT_EQ(t.stray_controls, 0);
  EXPECT_EQ(t.unknown_sequences, 0);
}

// A line longer than its room scrolls sideways with the cursor and is
// written out whole, wrapped by the terminal, when it is done.
TEST(NarrowFace, ALongLineScrollsSideways) {
  TerminalRun run(20, 30);
  FakeTerminal& t = run.term;
  SCRTXT("enter file name _");  // 16 columns: 13 left for the line
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789";
  t.Type(typed);
  t.Pause();
  EXPECT_EQ(RDLINE(G.INPLIN), LineStatus::kEnded);  // the keys ran out
  EXPECT_EQ(t.Text(0), "enter file name " + typed.substr(typed.size() - 12));
  EXPECT_EQ(t.col, 28);
  EXPECT_EQ(t.Text(1), "");
}

TEST(NarrowFace, ALongLineScrollsBackAndIsWrittenWhole) {
  TerminalRun run(20, 30);
  FakeTerminal& t = run.term;
  SCRTXT("enter file name _");
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789";
  t.Type(typed + kHome);
  t.Pause();
  t.Type("\r");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), typed);
  const std::string whole = "enter file name " + typed;
  EXPECT_EQ(t.Text(0), whole.substr(0, 30));
  EXPECT_EQ(t.Text(1), whole.substr(30));
  EXPECT_EQ(t.row, 2);
  EXPECT_EQ(t.col, 0);
}

// Too little room after the prompt: the line gets a row of its own.
TEST(NarrowFace, NoRoomAfterThePromptGivesTheLineARowOfItsOwn) {
  TerminalRun run(20, 40);
  FakeTerminal& t = run.term;
  SCRTXT(std::string(35, '.') + "_");
  t.Type("12 34\r");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "12 34");
  EXPECT_EQ(t.Text(0), std::string(35, '.'));
  EXPECT_EQ(t.Text(1), "12 34");
  EXPECT_EQ(t.row, 2);
}

// Laid out afresh in the middle of a line: the rows before it again, the
// line shown where it was, nothing lost.
TEST(NarrowFace, ResizedInTheMiddleOfALine) {
  TerminalRun run(20, 70);
  FakeTerminal& t = run.term;
  for (int i = 0; i < 30; ++i) SCRTXT("line " + std::to_string(i) + "<");
  SCRTXT("enter file name _");
  t.Type("pts.d");
  t.Resize(10, 50);
  t.Type("at\r");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "pts.dat");
  for (int r = 0; r < 8; ++r) EXPECT_EQ(t.Text(r), "line " + std::to_string(22 + r));
  EXPECT_EQ(t.row, 9);  // the terminal scrolled for the row after the line
  EXPECT_EQ(t.Text(8), "enter file name pts.dat");
}

// The blanks that pad a fixed-width line are not sent: in a window narrower
// than the line they would wrap into a row that looks empty. A prompt's
// last blank is sent, the cursor standing after it.
TEST(NarrowFace, TrailingBlanksOfALineAreNotSent) {
  TerminalRun run(20, 60);
  FakeTerminal& t = run.term;
  SCRCLR();
  SCRTXT("  1    X=X0   1.            4.99981E-02" + std::string(41, ' ') + "<");
  SCRTXT("  2 " + std::string(70, ' ') + "x<");
  SCRTXT("enter file name _");
  EXPECT_EQ(t.Text(0), "  1    X=X0   1.            4.99981E-02");
  EXPECT_EQ(t.Text(1), "  2");
  EXPECT_EQ(t.Text(2), std::string(14, ' ') + "x");
  EXPECT_EQ(t.Text(3), "enter file name");
  EXPECT_EQ(t.col, 16);
  EXPECT_EQ(t.out.find("      \n"), std::string::npos);
}

// ---- A terminal that takes no control sequences, or of unknown size ----

// TERM=dumb: Ctrl-Z and fg write the prompt and what is typed of the answer
// again on the row the shell left; a resize writes nothing again.
TEST(PlainTerminal, AfterAStopThePromptAndTheTypedTextComeAgain) {
  TerminalRun run(24, 60, true, true);
  FakeTerminal& t = run.term;
  SCRCLR();
  t.Type("pts");
  t.Resume();
  t.Type(".d");
  t.Resize(24, 50);
  t.Type("at\r");
  SCRTXT("enter file name _");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "pts.dat");
  EXPECT_EQ(t.Text(0), "[1]+  Stopped    velto");
  EXPECT_EQ(t.Text(1), "$ fg");
  EXPECT_EQ(t.Text(2), "enter file name pts.dat");
  EXPECT_EQ(t.Text(3), "");
  EXPECT_EQ(t.stray_controls, 0);
}

TEST(PlainTerminal, TheStreamWithAWrongKeyOnAFreshLine) {
  for (const bool sized : {true, false}) {
    SCOPED_TRACE(sized ? "TERM=dumb" : "size unknown");
    TerminalRun run(24, 60, true, sized, sized);
    FakeTerminal& t = run.term;
    SCRCLR();
    SCRTXT("VELTO/V1.3: Plenwick<");
    t.Type("x\x1bOP\x1b[23~y");
    EXPECT_EQ(AskKey(kPrompt, "YN \r"), 'Y');
    EXPECT_EQ(t.out, "VELTO/V1.3: Plenwick\n" + kShown + "X\a\n" + kShown + "\xe2\x95\x97\a\n" +
                         kShown + " \a\n" + kShown + "Y");
    EXPECT_EQ(t.stray_controls, 0);
    EXPECT_EQ(t.unknown_sequences, 0);
    ConsoleStop();
    EXPECT_EQ(t.restores, 1);
  }
}

TEST(PlainTerminal, NeverGetsARawControl) {
  TerminalRun run(24, 60, false, true);
  SCRTXT("a\x1b\x01\xbbz<");
  EXPECT_EQ(run.term.out, "a???z\n");
}

}  // namespace
}  // namespace velto
