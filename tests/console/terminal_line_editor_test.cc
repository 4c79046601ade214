// SPDX-License-Identifier: MIT
// The line editor of the terminal face, driven by raw keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/face.h"
#include "console/line_editor.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "support/fake_terminal.h"
#include "support/memory_env.h"

namespace velto {
namespace {

constexpr char kLeft[] = "\x1b[D";
constexpr char kRight[] = "\x1b[C";
constexpr char kHome[] = "\x1b[H";
constexpr char kEnd[] = "\x1bOF";
constexpr char kUp[] = "\x1b[A";
constexpr char kDown[] = "\x1b[B";
constexpr char kDel[] = "\x1b[3~";

std::string RowOf(int r) {
  char buf[kScreenCols];
  std::string s(ScreenModel().RowText(r, buf));
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::string Line() {
  std::string s(G.INPLIN.view());
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

struct EditCase {
  const char* name;
  std::string keys;
  std::string line;
};

TEST(LineEditor, Editing) {
  const std::string bs = "\x7f";
  const std::vector<EditCase> cases = {
      {"plain", "12 34\r", "12 34"},
      {"LF ends a line too", "5\n", "5"},
      {"backspace 127 and 8", "abc" + bs + "\bd\r", "ad"},
      {"backspace on an empty line", bs + bs + "x\r", "x"},
      {"insert after Left", std::string("abc") + kLeft + kLeft + "X\r", "aXbc"},
      {"Home and End", std::string("bc") + kHome + "a" + kEnd + "d\r", "abcd"},
      {"Right stops at the end", std::string("ab") + kRight + kRight + "c\r", "abc"},
      {"Left stops at the start", std::string("b") + kLeft + kLeft + "a\r", "ab"},
      {"Del at the cursor", std::string("abc") + kHome + kDel + "\r", "bc"},
      {"Ctrl-D with characters deletes at the cursor", std::string("abc") + kLeft + "\x04\r",
       "ab"},
      {"backspace in the middle", std::string("abc") + kLeft + bs + "\r", "ac"},
      {"Ctrl-U erases the line", "wrong\x15right\r", "right"},
      {"keys without a use here do nothing", std::string("a\x1bOP\x1b[5~\x1b[23~") + "b\r",
       "ab"},
      {"control characters are dropped", "a\x01\x1a\x0c\x1b|b\r", "ab"},
      {"a tab is a blank", "1\t2\r", "1 2"},
      {"Esc and a key at once are two keys", "a\x1b" "b\r", "ab"},
      {"Ctrl-D on an empty line is Enter", "\x04", ""},
      {"CR LF at once is one line end", "7\r\n", "7"},
      {"high bytes are characters", "\xc3\xa9\r", "\xc3\xa9"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun run;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      if (c.keys[i] == '|')
        run.term.Pause();
      else
        run.term.Type(c.keys.substr(i, 1));
    }
    SCRTXT("enter _");
    ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
    EXPECT_EQ(Line(), c.line);
    EXPECT_EQ(ScreenModel().row, 1);
    EXPECT_EQ(ScreenModel().col, 0);
    EXPECT_EQ(run.term.Differs(ScreenModel()), "");
    EXPECT_EQ(run.term.stray_controls, 0);
  }
}

TEST(LineEditor, TheScreenShowsTheLineAsItIsEdited) {
  TerminalRun run;
  run.term.Type(std::string("abc") + kLeft + kLeft);
  SCRTXT("enter _");
  // The keys run out before Enter: the input has ended.
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kEnded);
  EXPECT_EQ(RowOf(0), "enter abc");
  EXPECT_EQ(ScreenModel().col, 7);
  EXPECT_EQ(run.term.Differs(ScreenModel()), "");
  EXPECT_TRUE(ConsoleInputEnded());
}

// Ctrl-D on an empty line answers as Enter does: the input goes on. Only
// the end of the keyboard input (a hang-up) ends it, for good.
TEST(LineEditor, CtrlDOnAnEmptyLineIsAnEmptyLine) {
  TerminalRun run;
  run.term.Type("\x04more\r");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "more");
  EXPECT_FALSE(ConsoleInputEnded());
  EXPECT_EQ(RDLINE(G.INPLIN), LineStatus::kEnded);
  EXPECT_TRUE(ConsoleInputEnded());
  EXPECT_EQ(RDLINE(G.INPLIN), LineStatus::kEnded);  // for good
}

// Keys that do nothing in a line ring the bell; dropped control characters
// do not.
TEST(LineEditor, BellForKeysWithoutAUse) {
  TerminalRun run;
  run.term.Type("a\x1bOP\x1b[23~\x1b[1;5C\x01\x1a\r");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "a");
  EXPECT_EQ(run.term.bells, 3);
}

// A paste: each of its lines is one line, whatever its line ends (CR, LF,
// CR LF, or CR CR as some terminals send a CR LF); empty and blank lines in
// it are passed over, and so are Backspace and Ctrl-D in it; a tab is a
// blank. What stands after its last line end waits for the user's Enter.
TEST(LineEditor, PastedLines) {
  TerminalRun run;
  run.term.Paste("1 2\r\r2\t4\r\n\r\n   \r3 6\n\n4 8\x7f\x04\r\r5");
  run.term.Type("0\r");
  std::vector<std::string> got;
  std::vector<bool> pasted;
  bool p = false;
  while (ReadDataLine(G.INPLIN, &p) == LineStatus::kRead) {
    got.push_back(Line());
    pasted.push_back(p);
  }
  const std::vector<std::string> want = {"1 2", "2 4", "   3 6", "4 8", "50"};
  EXPECT_EQ(got, want);
  // The last line has pasted characters, though its line end was typed.
  EXPECT_EQ(pasted, std::vector<bool>(5, true));
  EXPECT_EQ(run.term.Differs(ScreenModel()), "");
}

// At every prompt but "=" the first pasted line is the answer and the rest
// of its paste answers nothing; what is typed after the paste is the next
// answer. A line typed, or a pasted line erased and typed again, is typed.
TEST(LineEditor, APastedAnswerDropsTheRestOfItsPaste) {
  TerminalRun run;
  run.term.Paste("first.dat\rtouch PASTED\r1 2\r");
  run.term.Type("3\r");
  run.term.Paste("junk");
  run.term.Type("\x15typed\r");
  bool p = false;
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "first.dat");
  ASSERT_EQ(ReadDataLine(G.INPLIN, &p), LineStatus::kRead);
  EXPECT_EQ(Line(), "3");
  EXPECT_FALSE(p);
  ASSERT_EQ(ReadDataLine(G.INPLIN, &p), LineStatus::kRead);
  EXPECT_EQ(Line(), "typed");
  EXPECT_FALSE(p);
}

TEST(LineEditor, LengthLimit) {
  TerminalRun run;
  run.term.Type("abcdefgh\r");
  char text[5];
  ASSERT_EQ(RDLINE(text, 5), LineStatus::kRead);
  EXPECT_EQ(std::string(text, 5), "abcde");
  EXPECT_EQ(run.term.bells, 3);
  EXPECT_EQ(RowOf(0), "abcde");
}

TEST(LineEditor, FileNameLengthAndAFullInputLine) {
  TerminalRun run;
  run.term.Type(std::string(70, 'n') + "\r" + std::string(130, 'd') + "\r");
  Text<64> name;
  ASSERT_EQ(RDLINE(name), LineStatus::kRead);
  EXPECT_EQ(std::string(name.view()), std::string(64, 'n'));
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(std::string(G.INPLIN.view()), std::string(128, 'd'));
  EXPECT_EQ(run.term.bells, 6 + 2);
  EXPECT_EQ(run.term.Differs(ScreenModel()), "");
}

TEST(LineEditor, RecallEarlierLines) {
  TerminalRun run;
  run.term.Type("first\rsecond\r\r");                       // an empty line is not kept
  run.term.Type(std::string(kUp) + "\r");                   // second
  run.term.Type(std::string(kUp) + kUp + kUp + "\r");       // first (then no older)
  run.term.Type(std::string("draft") + kUp + kDown + "\r");  // draft back
  run.term.Type(std::string(kUp) + "!" + "\r");             // edit a recalled line
  run.term.Type(std::string(kUp) + kUp + "\r");             // the recalled one unchanged
  std::vector<std::string> got;
  while (RDLINE(G.INPLIN) == LineStatus::kRead) got.push_back(Line());
  const std::vector<std::string> want = {"first", "second", "", "second", "first",
                                         "draft", "draft!", "draft"};
  EXPECT_EQ(got, want);
}

TEST(LineEditor, RecallKeepsTheLast20Lines) {
  TerminalRun run;
  for (int i = 1; i <= 25; ++i) run.term.Type("line " + std::to_string(i) + "\r");
  std::string ups;
  for (int i = 0; i < 30; ++i) ups += kUp;
  run.term.Type(ups + "\r");
  for (int i = 0; i < 25; ++i) ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "line 6");
}

TEST(LineEditor, RecallIsCutToTheCallersLength) {
  TerminalRun run;
  run.term.Type(std::string(100, 'p') + "\r" + kUp + "\r");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  Text<64> name;
  ASSERT_EQ(RDLINE(name), LineStatus::kRead);
  EXPECT_EQ(std::string(name.view()), std::string(64, 'p'));
}

// Whatever the editing, the screen ends as if the line had been echoed by
// teletype output and ended with CR LF, wherever it started.
TEST(LineEditor, EndsAsTheTeletypeEchoWould) {
  struct Start {
    int row, col;
  };
  const std::vector<Start> starts = {{0, 0}, {10, 75}, {23, 60}, {24, 0}, {24, 50}, {24, 79}};
  const std::vector<std::string> lines = {"", "x", std::string(29, 'a'), std::string(30, 'b'),
                                          std::string(128, 'c')};
  for (const Start& st : starts) {
    for (const std::string& line : lines) {
      SCOPED_TRACE("from " + std::to_string(st.row) + "," + std::to_string(st.col) + ", " +
                   std::to_string(line.size()) + " characters");
      Screen reference;
      {
        ScriptedRun ref("");
        for (int r = 0; r < kScreenRows; ++r)
          for (int c = 0; c < kScreenCols; ++c)
            ScreenModel().cell[r][c].ch = static_cast<unsigned char>('A' + (r + c) % 26);
        ScreenModel().row = st.row;
        ScreenModel().col = st.col;
        TeletypeOut(line);
        TeletypeOut("\r\n");
        reference = ScreenModel();
      }
      TerminalRun run;
      for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c)
          ScreenModel().cell[r][c].ch = static_cast<unsigned char>('A' + (r + c) % 26);
      ScreenModel().row = st.row;
      ScreenModel().col = st.col;
      // Typed with a slip: one character too many, taken back, and an
      // excursion to the start of the line.
      const std::string slip = line.size() < 128 ? "#\x7f" : "#";
      run.term.Type(line + slip + kHome + kEnd + "\r");
      ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
      for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c)
          ASSERT_EQ(ScreenModel().cell[r][c].ch, reference.cell[r][c].ch) << r << "," << c;
      EXPECT_EQ(ScreenModel().row, reference.row);
      EXPECT_EQ(ScreenModel().col, reference.col);
      EXPECT_EQ(run.term.Differs(ScreenModel()), "");
    }
  }
}

TEST(LineEditor, ShorteningGivesBackWhatWasUnderTheLine) {
  TerminalRun run;
  SCRTXT("enter _");
  for (int c = 6; c < 20; ++c) ScreenModel().cell[0][c].ch = '.';
  run.term.Type("abcd\x7f\x7f\x7f");
  EXPECT_EQ(RDLINE(G.INPLIN), LineStatus::kEnded);
  EXPECT_EQ(RowOf(0), "enter a.............");
}

TEST(LineEditor, ResumeRedrawsWhileTyping) {
  TerminalRun run;
  SCRTXT("enter _");
  run.term.Type("ab");
  run.term.Resume();  // the shell wrote over the screen meanwhile
  run.term.Type("c");
  EXPECT_EQ(RDLINE(G.INPLIN), LineStatus::kEnded);
  EXPECT_EQ(RowOf(0), "enter abc");
  EXPECT_EQ(run.term.Differs(ScreenModel()), "");
}

// ---- A terminal that takes no control sequences: plain line input ----

TEST(LineEditor, PlainTerminalEchoesAndTakesBackCharacters) {
  TerminalRun run(24, 60, true, true);
  SCRTXT("enter _");
  run.term.Type("abx\x7f" "c\t\r");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "abc");
  EXPECT_EQ(run.term.out, "enter abx\b \bc \n");
  EXPECT_EQ(run.term.Text(0), "enter abc");
  EXPECT_EQ(run.term.row, 1);
  EXPECT_EQ(run.term.unknown_sequences, 0);
}

TEST(LineEditor, PlainTerminalErasesRecallsAndTakesCtrlDAsEnter) {
  TerminalRun run(24, 60, true, true);
  run.term.Type("one\r");
  run.term.Type(std::string("xy\x15") + "two" + kLeft + "\r");  // no cursor keys here
  run.term.Type(std::string(kUp) + kUp + "\r");
  run.term.Type("\x04");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "two");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "one");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "");
  EXPECT_EQ(run.term.out, "one\nxy\b \b\b \btwo\a\ntwo\b \b\b \b\b \bone\n\n");
  EXPECT_EQ(run.term.unknown_sequences, 0);
}

// ---- Characters typed as several bytes (UTF-8) ----

constexpr char kE[] = "\xc3\xa9";       // e acute, 2 bytes
constexpr char kMu[] = "\xc2\xb5";      // micro sign, 2 bytes
constexpr char kEuro[] = "\xe2\x82\xac";  // euro sign, 3 bytes

// In a UTF-8 locale a character typed as several bytes is one cell on the
// screen, one step of the cursor and one Backspace; its bytes are stored.
// Under LANG=C every byte is a character of its own, as it always was.
TEST(LineEditor, Utf8CharactersAreOneCellEach) {
  {
    TerminalRun run;  // UTF-8
    SCRTXT("enter _");
    run.term.Type(std::string("a") + kE + "x\x7f\x7f" + kMu + kLeft + kEuro + kRight + "b" +
                  kHome + kDel + "\r");
    ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
    EXPECT_EQ(Line(), std::string(kEuro) + kMu + "b");
    EXPECT_EQ(run.term.Text(0), "enter " + std::string(kEuro) + kMu + "b");
    EXPECT_EQ(ScreenModel().cell[0][7].typed, U'\u00b5');
    EXPECT_EQ(ScreenModel().cell[0][8].ch, 'b');
    EXPECT_EQ(run.term.Differs(ScreenModel()), "");
  }
  {
    TerminalRun run(25, 80, false);  // LANG=C
    SCRTXT("enter _");
    run.term.Type(std::string("a") + kE + "\x7f\r");
    ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
    EXPECT_EQ(Line(), "a\xc3");
    EXPECT_EQ(run.term.Text(0), "enter a?");
  }
}

// A character that does not fit the bytes left rings the bell, whole; a
// recalled line is cut before a character it cannot hold whole.
TEST(LineEditor, Utf8CharactersAreNeverCutInTwo) {
  TerminalRun run;
  run.term.Type(std::string("ab") + kE + "\r");
  run.term.Type(std::string(kUp) + "\r");
  char text[3];
  ASSERT_EQ(RDLINE(text, 3), LineStatus::kRead);
  EXPECT_EQ(std::string(text, 3), "ab ");
  EXPECT_EQ(run.term.bells, 1);
  ASSERT_EQ(RDLINE(text, 3), LineStatus::kRead);
  EXPECT_EQ(std::string(text, 3), "ab ");
}

// A sequence that is not well-formed UTF-8 is bytes, each a character.
TEST(LineEditor, Utf8StrayBytesAreCharactersOfTheirOwn) {
  TerminalRun run;
  SCRTXT("enter _");
  run.term.Type("\xc3x\xe2\x82");
  run.term.Pause();  // the sequence cut short
  run.term.Type("\xa9\r");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(Line(), "\xc3x\xe2\x82\xa9");
  EXPECT_EQ(ScreenModel().col, 0);
  EXPECT_EQ(run.term.Differs(ScreenModel()), "");
}

// A wide character (two columns on a terminal) takes two cells, the second
// its right half; the cursor and Backspace step over both.
TEST(LineEditor, Utf8WideCharactersTakeTwoCells) {
  constexpr char kZhong[] = "\xe4\xb8\xad";  // two columns wide
  constexpr char kWen[] = "\xe6\x96\x87";
  {
    TerminalRun run;
    SCRTXT("enter _");
    run.term.Type(std::string(kZhong) + kWen + kLeft + "a" + kEnd + "\x7f" + "x");
    ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kEnded);
    EXPECT_EQ(ScreenModel().cell[0][6].typed, U'\u4e2d');
    EXPECT_EQ(ScreenModel().cell[0][7].typed, kRightHalf);
    EXPECT_EQ(ScreenModel().cell[0][8].ch, 'a');
    EXPECT_EQ(ScreenModel().cell[0][9].ch, 'x');
    EXPECT_EQ(ScreenModel().col, 10);
    EXPECT_EQ(run.term.Text(0), "enter " + std::string(kZhong) + "ax");
    EXPECT_EQ(run.term.Differs(ScreenModel()), "");
  }
  {
    TerminalRun run(24, 60, true, true);  // TERM=dumb
    SCRTXT("enter _");
    run.term.Type(std::string(kZhong) + "\x7f" + "1\r");
    ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
    EXPECT_EQ(Line(), "1");
    EXPECT_EQ(run.term.out, "enter " + std::string(kZhong) + "\b \b\b \b1\n");
  }
}

TEST(LineEditor, Utf8OnAPlainTerminalAndANarrowWindow) {
  {
    TerminalRun run(24, 60, true, true);  // TERM=dumb
    SCRTXT("enter _");
    run.term.Type(std::string(kE) + "\x7f" + kMu + "\r");
    ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
    EXPECT_EQ(Line(), kMu);
    EXPECT_EQ(run.term.out, "enter " + std::string(kE) + "\b \b" + kMu + "\n");
  }
  {
    TerminalRun run(24, 60);  // narrow
    SCRTXT("enter _");
    run.term.Type(std::string(kE) + kE + "\x7f" + "x\r");
    ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
    EXPECT_EQ(Line(), std::string(kE) + "x");
    EXPECT_EQ(run.term.Text(0), "enter " + std::string(kE) + "x");
  }
}

}  // namespace
}  // namespace velto
