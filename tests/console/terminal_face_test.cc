// The terminal face: what a terminal of at least 80 x 25 shows, checked
// through an emulator against the screen model.
#include <gtest/gtest.h>

#include <string>

#include "console/face.h"
#include "console/keys.h"
#include "console/screen.h"
#include "driver/shared_state.h"
#include "support/fake_terminal.h"

namespace velto {
namespace {

// A macro rather than a function, so that a failure is reported at the line of the test that uses
// it. The argument is evaluated four times, so pass a plain variable. The counters are not reset
// here: each check covers the run from its start.
#define EXPECT_SHOWS_MODEL(term)                  \
  do {                                            \
    EXPECT_EQ((term).Differs(SCREEN()), "");      \
    EXPECT_EQ((term).own_wraps, 0);               \
    EXPECT_EQ((term).stray_controls, 0);          \
    EXPECT_EQ((term).unknown_sequences, 0);       \
  } while (0)

constexpr char kPrompt[] = "do you want a printed copy?(Y/N)_";

// Leaves the cursor at column 0 of row 5: four line ends come from '<' and one from the CR LF of
// the teletype text. Tests that look at row 5 depend on this count.
void Banner() {
  SCRCLR();
  SCRTXT("VELTO/V1.3: Plenwick<");
  SCRTXT("<");
  SCRTXT("to spool printer output to a file use VELTO SPFILE.OUT<");
  TTYOUT("printer output spooled to: PRN\r\n");
  SCRTXT("<");
}

TEST(TerminalFace, EveryOperationIsOneWriteAndShowsTheModel) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  // Taken after the run is set up, so that writes made while starting are not charged to the first
  // step.
  int writes = t.writes;
  auto step = [&](const char* what) {
    SCOPED_TRACE(what);
    // Each step compares with the count left by the step before, so exactly one operation may
    // stand between two calls of step.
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
  TTYOUT("x");
  step("echo");
  BEEP();
  step("bell");
  SCRLIN();
  step("row cleared");
  EXPECT_EQ(t.bells, 1);
  EXPECT_EQ(t.Row(0).substr(0, 20), "VELTO/V1.3: Plenwick");
}

TEST(TerminalFace, WrongKeyAndF1AtAQuestion) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  Banner();
  // The keys are queued before the question is asked. The x and the F1 sequence are both wrong
  // answers and ring once each; the n is then taken as N.
  t.Type("x\x1bOPn");
  EXPECT_EQ(ASKKEY(kPrompt, "YN \r"), 'N');
  EXPECT_EQ(t.bells, 2);
  EXPECT_SHOWS_MODEL(t);
  // The question is asked again on the same row, so row 5 shows it once: 32 characters of prompt,
  // the N, and 47 blanks make 80.
  EXPECT_EQ(t.Row(5), "do you want a printed copy?(Y/N)N" + std::string(47, ' '));
  EXPECT_EQ(t.row, 5);
  EXPECT_EQ(t.col, 33);
  // The F1 echo was on the screen before the row was cleared.
  EXPECT_NE(t.out.find("\xe2\x95\x97"), std::string::npos);
}

TEST(TerminalFace, TheBottomRowAndItsScroll) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  SCRCLR();
  // Twenty-four line ends bring the cursor to row 24 without a scroll, so the next line is the
  // first to need one.
  for (int i = 0; i < 24; ++i) SCRTXT("row " + std::to_string(i) + "<");
  EXPECT_SHOWS_MODEL(t);
  SCRTXT(std::string(80, 'a') + "<");  // on row 24: one scroll
  EXPECT_SHOWS_MODEL(t);
  SCRTXT(std::string(79, 'b') + "_");  // up to column 79
  SCRTXT("c<");                          // scrolls first
  EXPECT_SHOWS_MODEL(t);
  SCRTXT(std::string(80, 'd') + "e_");  // wraps on the bottom row
  EXPECT_SHOWS_MODEL(t);
  // The e above wrapped to column 0, so these 79 characters fill columns 1 to 79 and end in the
  // bottom right cell, where a terminal could scroll of its own accord.
  TTYOUT(std::string(79, 'f'));
  EXPECT_SHOWS_MODEL(t);
}

TEST(TerminalFace, LongListingScrollsTheRegion) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  SCRCLR();
  // Only the bytes of the listing itself are to count against the limit below, which comes to 100
  // bytes a line.
  const size_t before = t.out.size();
  const std::string text(60, 'v');
  for (int i = 0; i < 500; ++i) SCRTXT(text + std::to_string(i) + "<");
  EXPECT_SHOWS_MODEL(t);
  // One line a line: no redraw of the screen for every line.
  EXPECT_LT(t.out.size() - before, 500u * (text.size() + 40));
  // The '<' of the last line scrolled it up to row 23 and left row 24 blank.
  EXPECT_EQ(t.Row(23).substr(0, 63), text + "499");
}

TEST(TerminalFace, NothingOutsideTheTopLeft80x25) {
  TerminalRun run(true, true, 30, 100);
  FakeTerminal& t = run.term;
  SCRCLR();
  // Each text takes two rows, so the 40 of them scroll the 25 rows many times on a terminal that
  // has 30.
  for (int i = 0; i < 40; ++i) SCRTXT(std::string(85, static_cast<char>('a' + i % 26)) + "<");
  TTYOUT(std::string(200, 'z'));
  EXPECT_SHOWS_MODEL(t);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 100; ++c) {
      if (r >= 25 || c >= 80) {
        ASSERT_EQ(t.At(r, c), U' ') << r << "," << c;
      }
    }
}

TEST(TerminalFace, CellsShowAsTheirGlyphs) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  SCRCLR();
  std::string all;
  // '<' and '_' are left out because SCRTXT would end the text at either. The other 253 characters
  // fill rows 0 to 2 and 13 cells of row 3, so row 10 is still free for the second text.
  for (int ch = 1; ch < 256; ++ch)
    if (ch != '<' && ch != '_') all.push_back(static_cast<char>(ch));
  SCRTXT(all + "<");
  EXPECT_SHOWS_MODEL(t);
  const std::string row0 = t.Row(0);
  EXPECT_EQ(row0.substr(0, 9), "\xe2\x98\xba\xe2\x98\xbb\xe2\x99\xa5");  // 1 2 3
  SCREEN().row = 10;
  SCREEN().col = 0;
  SCRTXT("\xbb\x1b\x80\xe1\xf8<");
  // The length counts UTF-8 bytes, not cells: the five glyphs take 3 + 3 + 2 + 2 + 2 = 12.
  EXPECT_EQ(t.Row(10).substr(0, 12), "\xe2\x95\x97\xe2\x86\x90\xc3\x87\xc3\x9f\xc2\xb0");
  EXPECT_SHOWS_MODEL(t);
}

TEST(TerminalFace, WithoutUtf8AQuestionMark) {
  TerminalRun run(true, false);
  FakeTerminal& t = run.term;
  SCRCLR();
  SCRTXT("a\xbb\x1b\x07z<");
  EXPECT_EQ(t.Row(0).substr(0, 5), "a???z");
  // Byte 7 in a SCRTXT text is a cell to be shown, not a bell to be rung.
  EXPECT_EQ(t.bells, 0);
  EXPECT_SHOWS_MODEL(t);
}

TEST(TerminalFace, ResumeRedrawsTheWholeScreen) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  Banner();
  SCRTXT(kPrompt);
  t.Garble("\x1b[r\x1b[H\x1b[2J[1]+  Stopped    velto\r\n$ fg\r\n");
  // Makes sure that the screen really was spoiled; otherwise the last check would prove nothing
  // about the redraw.
  EXPECT_NE(t.Differs(SCREEN()), "");
  t.Resume();
  t.Type("y");
  EXPECT_EQ(ASKKEY(kPrompt, "YN \r"), 'Y');
  EXPECT_SHOWS_MODEL(t);
}

TEST(TerminalFace, ResumeDuringOutputRedrawsAtTheNextLine) {
  TerminalRun run;
  FakeTerminal& t = run.term;
  Banner();
  t.Garble("\x1b[H\x1b[2Jjunk");
  t.Resume();
  // The resume is read here directly, not through a question, so the redraw has to come from the
  // output call that follows.
  ASSERT_EQ(t.ReadKeyByte(-1), -2);  // the platform now holds the resume
  SCRTXT("listing line<");
  EXPECT_SHOWS_MODEL(t);
}

TEST(TerminalFace, StopPutsTheTerminalBack) {
  TerminalRun run;
  Banner();
  ConsoleStop();
  EXPECT_EQ(run.term.restores, 1);
}

// A terminal below 80 x 25: the stream face's bytes, keys still raw.
TEST(TerminalFace, SmallTerminalWritesTheStream) {
  TerminalRun run(false, true, 24, 60);
  FakeTerminal& t = run.term;
  SCRCLR();
  SCRTXT("VELTO/V1.3: Plenwick<");
  t.Type("x\x1bOPy");
  EXPECT_EQ(ASKKEY(kPrompt, "YN \r"), 'Y');
  const std::string shown = "do you want a printed copy?(Y/N)";
  // With no cursor movement to rely on, each wrong key is echoed, rings and starts a new line on
  // which the question is repeated. F1 is still decoded as one key and echoed as one glyph of
  // three bytes. The clear at the start adds nothing to the output.
  EXPECT_EQ(t.out, "VELTO/V1.3: Plenwick\n" + shown + "X\a\n" + shown + "\xe2\x95\x97\a\n" + shown +
                       "Y");
  EXPECT_EQ(t.stray_controls, 0);
  ConsoleStop();
  // The terminal has to be put back here as well, although only plain stream bytes were written to
  // it.
  EXPECT_EQ(t.restores, 1);
}

TEST(TerminalFace, SmallTerminalNeverGetsARawControl) {
  TerminalRun run(false, false, 24, 60);
  SCRTXT("a\x1b\x01\xbbz<");
  // Without UTF-8 the two control bytes and \xbb each become a question mark; the newline comes
  // from the '<'.
  EXPECT_EQ(run.term.out, "a???z\n");
}

}  // namespace
}  // namespace velto
