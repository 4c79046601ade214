// SPDX-License-Identifier: MIT
// The drawn face: what a terminal of at least 80 columns shows, checked
// through an emulator against the screen model.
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

#define EXPECT_SHOWS_MODEL(term)                  \
  do {                                            \
    EXPECT_EQ((term).Differs(ScreenModel()), "");      \
    EXPECT_EQ((term).own_wraps, 0);               \
    EXPECT_EQ((term).stray_controls, 0);          \
    EXPECT_EQ((term).unknown_sequences, 0);       \
  } while (0)

#define EXPECT_SHOWS_MODEL_FROM(term, top)     \
  do {                                          \
    EXPECT_EQ((term).Differs(ScreenModel(), top), ""); \
    EXPECT_EQ((term).own_wraps, 0);             \
    EXPECT_EQ((term).stray_controls, 0);        \
    EXPECT_EQ((term).unknown_sequences, 0);     \
  } while (0)

constexpr char kPrompt[] = "do you want a printed copy?(Y/N)_";

void Banner() {
  SCRCLR();
  SCRTXT("VELTO/V1.3: Plenwick<");
  SCRTXT("<");
  SCRTXT("to spool printer output to a file use VELTO SPFILE.OUT<");
  TeletypeOut("printer output spooled to: PRN\r\n");
  SCRTXT("<");
}

TEST(DrawnFace, EveryOperationIsOneWriteAndShowsTheModel) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  int writes = t.writes;
  auto step = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_LE(t.writes, writes + 1);
    writes = t.writes;
    EXPECT_SHOWS_MODEL(t);
  };
  SCRCLR();
  step("clear");
  SCRTXT("VELTO/V1.3: Plenwick<");
  step("banner");
  SCRTXT(std::string(80, '=') + "<");
  step("a full row");
  SCRTXT(std::string(85, '-') + "<");
  step("a wrapped row");
  SCRTXT(kPrompt);
  step("prompt");
  TeletypeOut("x");
  step("echo");
  BEEP();
  step("bell");
  SCRLIN();
  step("row cleared");
  EXPECT_EQ(t.bells, 1);
  EXPECT_EQ(t.Row(0).substr(0, 20), "VELTO/V1.3: Plenwick");
}

TEST(DrawnFace, WrongKeyAndF1AtAQuestion) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  Banner();
  t.Type("x\x1bOPn");
  EXPECT_EQ(AskKey(kPrompt, "YN \r"), 'N');
  EXPECT_EQ(t.bells, 2);
  EXPECT_SHOWS_MODEL(t);
  EXPECT_EQ(t.Row(5), "do you want a printed copy?(Y/N)N" + std::string(47, ' '));
  EXPECT_EQ(t.row, 5);
  EXPECT_EQ(t.col, 33);
  // The F1 echo was on the screen before the row was cleared.
  EXPECT_NE(t.out.find("\xe2\x95\x97"), std::string::npos);
}

TEST(DrawnFace, TheBottomRowAndItsScroll) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  SCRCLR();
  for (int i = 0; i < 24; ++i) SCRTXT("row " + std::to_string(i) + "<");
  EXPECT_SHOWS_MODEL(t);
  SCRTXT(std::string(80, 'a') + "<");  // on row 24: one scroll
  EXPECT_SHOWS_MODEL(t);
  SCRTXT(std::string(79, 'b') + "_");  // up to column 79
  SCRTXT("c<");                          // scrolls first
  EXPECT_SHOWS_MODEL(t);
  SCRTXT(std::string(80, 'd') + "e_");  // wraps on the bottom row
  EXPECT_SHOWS_MODEL(t);
  TeletypeOut(std::string(79, 'f'));
  EXPECT_SHOWS_MODEL(t);
}

TEST(DrawnFace, LongListingScrollsTheRegion) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  SCRCLR();
  const size_t before = t.out.size();
  const std::string text(60, 'v');
  for (int i = 0; i < 500; ++i) SCRTXT(text + std::to_string(i) + "<");
  EXPECT_SHOWS_MODEL(t);
  // One line a line: no redraw of the screen for every line.
  EXPECT_LT(t.out.size() - before, 500u * (text.size() + 40));
  EXPECT_EQ(t.Row(23).substr(0, 63), text + "499");
}

TEST(DrawnFace, NothingOutsideTheTopLeft80x25) {
  TerminalRun run(30, 100);
  FakeTerminal& t = run.term;
  SCRCLR();
  for (int i = 0; i < 40; ++i) SCRTXT(std::string(85, static_cast<char>('a' + i % 26)) + "<");
  TeletypeOut(std::string(200, 'z'));
  EXPECT_SHOWS_MODEL(t);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 100; ++c) {
      if (r >= 25 || c >= 80) {
        ASSERT_EQ(t.At(r, c), U' ') << r << "," << c;
      }
    }
}

TEST(DrawnFace, CellsShowAsTheirGlyphs) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  SCRCLR();
  std::string all;
  for (int ch = 1; ch < 256; ++ch)
    if (ch != '<' && ch != '_') all.push_back(static_cast<char>(ch));
  SCRTXT(all + "<");
  EXPECT_SHOWS_MODEL(t);
  const std::string row0 = t.Row(0);
  EXPECT_EQ(row0.substr(0, 9), "\xe2\x98\xba\xe2\x98\xbb\xe2\x99\xa5");  // 1 2 3
  ScreenModel().row = 10;
  ScreenModel().col = 0;
  SCRTXT("\xbb\x1b\x80\xe1\xf8<");
  EXPECT_EQ(t.Row(10).substr(0, 12), "\xe2\x95\x97\xe2\x86\x90\xc3\x87\xc3\x9f\xc2\xb0");
  EXPECT_SHOWS_MODEL(t);
}

TEST(DrawnFace, WithoutUtf8AQuestionMark) {
  TerminalRun run(25, 80, false);
  FakeTerminal& t = run.term;
  SCRCLR();
  SCRTXT("a\xbb\x1b\x07z<");
  EXPECT_EQ(t.Row(0).substr(0, 5), "a???z");
  EXPECT_EQ(t.bells, 0);
  EXPECT_SHOWS_MODEL(t);
}

TEST(DrawnFace, ResumeRedrawsTheWholeScreen) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  Banner();
  SCRTXT(kPrompt);
  t.Garble("\x1b[r\x1b[H\x1b[2J[1]+  Stopped    velto\r\n$ fg\r\n");
  EXPECT_NE(t.Differs(ScreenModel()), "");
  t.Resume();
  t.Type("y");
  EXPECT_EQ(AskKey(kPrompt, "YN \r"), 'Y');
  EXPECT_SHOWS_MODEL(t);
}

TEST(DrawnFace, ResumeDuringOutputRedrawsAtTheNextLine) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  Banner();
  t.Garble("\x1b[H\x1b[2Jjunk");
  t.Resume();
  ASSERT_EQ(t.ReadKeyByte(-1), -2);  // the platform now holds the resume
  SCRTXT("listing line<");
  EXPECT_SHOWS_MODEL(t);
}

TEST(DrawnFace, StopPutsTheTerminalBack) {
  TerminalRun run;
  Banner();
  ConsoleStop();
  EXPECT_EQ(run.term.restores, 1);
}

// ---- A window of fewer than 25 rows: the lowest rows in use ----

// The rows on view from the top while the screen fills, then its lowest
// rows, one region scroll a line.
TEST(DrawnFace, FewerRowsShowTheLowestRowsInUse) {
  for (const int rows : {24, 10, 2}) {
    SCOPED_TRACE(rows);
    TerminalRun run(rows, 80);
    FakeTerminal& t = run.term;
    SCRCLR();
    for (int i = 0; i < 40; ++i) {
      SCRTXT("row " + std::to_string(i) + "<");
      const int in_use = ScreenModel().row;  // nothing below the cursor
      const int top = in_use < rows ? 0 : in_use - rows + 1;
      ASSERT_EQ(t.Differs(ScreenModel(), top), "") << "after row " << i;
    }
    EXPECT_EQ(t.own_wraps, 0);
    EXPECT_EQ(t.unknown_sequences, 0);
    // The region is the window: nothing scrolled away below it.
    EXPECT_EQ(t.Text(rows - 2), "row 39");
  }
}

TEST(DrawnFace, At80x24AWrongKeyRubsOutItsRowAndLinesAreEdited) {
  TerminalRun run(24, 80);
  FakeTerminal& t = run.term;
  SCRCLR();
  for (int i = 0; i < 30; ++i) SCRTXT("listing " + std::to_string(i) + "<");
  t.Type("x\x1b[23~n");
  EXPECT_EQ(AskKey(kPrompt, "YN \r"), 'N');
  EXPECT_EQ(t.bells, 2);
  EXPECT_EQ(t.Text(22), "listing 29");
  EXPECT_EQ(t.Text(23), "do you want a printed copy?(Y/N)N");
  SCRTXT("<");
  t.Type(std::string("abc\x1b[D\x1b[DX\x1b[H>\x1b[F!\r"));
  SCRTXT("enter _");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(std::string(G.INPLIN.view()).substr(0, 6), ">aXbc!");
  EXPECT_EQ(t.Text(22), "enter >aXbc!");
  EXPECT_SHOWS_MODEL_FROM(t, 1);
}

// ---- Resizing ----

// Smaller and larger windows one after the other, in the middle of a
// listing: every change lays the screen out anew, drawn or as a stream.
TEST(DrawnFace, ResizedInTheMiddleOfAListing) {
  TerminalRun run(25, 80);
  FakeTerminal& t = run.term;
  SCRCLR();
  auto listing = [](int from, int to) {
    for (int i = from; i < to; ++i) SCRTXT("    " + std::to_string(i) + "   listed<");
  };
  listing(0, 40);
  t.ResizeNow(24, 80);  // one row less: still drawn, from row 1
  listing(40, 45);
  EXPECT_SHOWS_MODEL_FROM(t, 1);
  t.ResizeNow(20, 70);  // narrower: the stream, the last rows again
  listing(45, 50);
  for (int r = 0; r < 19; ++r) EXPECT_EQ(t.Text(r), "    " + std::to_string(31 + r) + "   listed");
  EXPECT_EQ(t.Text(19), "");
  EXPECT_EQ(t.row, 19);
  t.ResizeNow(30, 100);  // larger again: drawn in the top-left
  listing(50, 52);
  EXPECT_SHOWS_MODEL(t);
  EXPECT_EQ(t.Text(23), "    51   listed");
  for (int r = 25; r < 30; ++r) EXPECT_EQ(t.Text(r), "");
}

TEST(DrawnFace, ResizedAtAQuestion) {
  TerminalRun run(30, 100);
  FakeTerminal& t = run.term;
  Banner();
  for (int i = 0; i < 30; ++i) SCRTXT("    " + std::to_string(i) + "   listed<");
  SCRTXT("<");
  t.Resize(20, 70);
  t.Type("x");
  t.Resize(24, 80);
  t.Type("y");
  EXPECT_EQ(AskKey("do you want to change any of these?(Y/N)_", "YN"), 'Y');
  EXPECT_EQ(t.bells, 1);
  EXPECT_SHOWS_MODEL_FROM(t, 1);
  EXPECT_EQ(t.Text(23), "do you want to change any of these?(Y/N)Y");
  EXPECT_EQ(t.Text(22), "");
  EXPECT_EQ(t.Text(21), "    29   listed");
}

// The line being typed when the window changes is kept and shown again,
// both ways.
TEST(DrawnFace, ResizedInTheMiddleOfALine) {
  TerminalRun run(25, 80);
  FakeTerminal& t = run.term;
  Banner();
  SCRTXT("enter file name _");
  t.Type("pts.d\x1b[D");
  t.Resize(20, 40);
  t.Type("\x1b[Ca");
  t.Resize(25, 80);
  t.Type("t\r");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(std::string(G.INPLIN.view()).substr(0, 8), "pts.dat ");
  EXPECT_EQ(t.Differs(ScreenModel()), "");  // the stream in between wrapped rows
  EXPECT_EQ(t.Text(5), "enter file name pts.dat");
}

}  // namespace
}  // namespace velto
