// SPDX-License-Identifier: MIT
// The screen writers against the in-memory screen: cells and cursor.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "support/memory_env.h"

namespace velto {
namespace {

// An all-blank row gives the empty string: find_last_not_of returns npos, and npos + 1 wraps to 0,
// so substr keeps nothing.
std::string RowOf(int r) {
  char buf[kScreenCols];
  std::string s(ScreenModel().RowText(r, buf));
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Writes characters straight into the model, leaving the cursor and the attributes alone, so a
// setup does not depend on the writers under test. There is no bounds check: c plus the length of
// the text must stay within the row.
void PutAt(int r, int c, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    ScreenModel().cell[r][c + static_cast<int>(i)].ch = static_cast<unsigned char>(text[i]);
}

// Row 5 holds a marker, so that the scrolls of a case can be counted.
constexpr int kMarkRow = 5;
// Each scroll lifts the marker by one row, so finding it on row 3 means two scrolls. At most five
// can be counted; after that, or if the marker is overwritten, the result is -1.
int Scrolls() {
  for (int r = 0; r <= kMarkRow; ++r)
    if (RowOf(r) == "MARK") return kMarkRow - r;
  return -1;
}

// Exactly one row wide, so that a single further character has to go to the next row.
const std::string k80(80, 'x');

struct TextCase {
  const char* name;
  int row, col;        // the cursor before
  std::string before;  // put at the cursor's row from column 0 before
  std::string text;
  int want_row, want_col;
  int scrolls;
  // rows after (0-based, trailing blanks dropped), read after the scrolls
  std::vector<std::pair<int, std::string>> rows;
};

TEST(Screen, ScrtxtCases) {
  // Two rules explain the less obvious numbers. A line end right after a full row moves down once,
  // not twice: 80 characters and '<' go from row 10 to row 11. A text that starts at column 79
  // first scrolls the screen and begins at column 0 of the same row, so on row 24 "xy<" costs two
  // scrolls, one before the text and one for its '<', which leaves "xy" on row 23.
  const std::vector<TextCase> cases = {
      {"line end alone", 10, 0, "", "<", 11, 0, 0, {{10, ""}, {11, ""}}},
      {"line end alone on row 24", 24, 0, "", "<", 24, 0, 1, {{23, ""}, {24, ""}}},
      {"only up to the first line end", 10, 0, "", "A<B<", 11, 0, 0, {{10, "A"}, {11, ""}}},
      {"80 characters and '<' on row 10", 10, 0, "", k80 + "<", 11, 0, 0,
       {{10, k80}, {11, ""}, {12, ""}}},
      {"80 characters and '<' on row 24", 24, 0, "", k80 + "<", 24, 0, 1, {{23, k80}, {24, ""}}},
      {"85 characters and '<' on row 24", 24, 0, "", k80 + "yyyyy<", 24, 0, 2,
       {{22, k80}, {23, "yyyyy"}, {24, ""}}},
      {"80 characters then more", 10, 0, "", k80 + "B<", 12, 0, 0, {{10, k80}, {11, "B"}}},
      {"81 characters without a marker", 10, 0, "", k80 + "z", 11, 1, 0, {{10, k80}, {11, "z"}}},
      {"the printed-copy prompt", 10, 0, "", "do you want a printed copy?(Y/N)_", 10, 32, 0,
       {{10, "do you want a printed copy?(Y/N)"}}},
      {"a text without a marker", 10, 0, "", "abc", 10, 3, 0, {{10, "abc"}, {11, ""}}},
      {"nothing after the end mark", 10, 0, "", "ab_cd<", 10, 2, 0, {{10, "ab"}, {11, ""}}},
      {"end mark alone", 10, 7, "", "_", 10, 7, 0, {{10, ""}}},
      {"only the cells written change", 10, 0, "0123456789", "ab<", 11, 0, 0,
       {{10, "ab23456789"}}},
      {"a text starting at column 79", 10, 79, "", "xy<", 11, 0, 1, {{9, ""}, {10, "xy"}}},
      {"a text starting at column 79 of row 24", 24, 79, "", "xy<", 24, 0, 2,
       {{23, "xy"}, {24, ""}}},
      {"CR and tab are cells", 10, 0, "", "a\rb\tc<", 11, 0, 0, {{10, "a\rb\tc"}}},
  };
  for (const TextCase& t : cases) {
    SCOPED_TRACE(t.name);
    ScriptedRun run("");
    SCRCLR();
    // The marker goes in after the clear, which would wipe it, and no case may use row 5 for its
    // own text.
    PutAt(kMarkRow, 0, "MARK");
    PutAt(t.row, 0, t.before);
    ScreenModel().row = t.row;
    ScreenModel().col = t.col;
    SCRTXT(t.text);
    EXPECT_EQ(ScreenModel().row, t.want_row);
    EXPECT_EQ(ScreenModel().col, t.want_col);
    EXPECT_EQ(Scrolls(), t.scrolls);
    for (const auto& [r, want] : t.rows) EXPECT_EQ(RowOf(r), want) << "row " << r;
    // Rows that a scroll brings in must carry the normal attribute too, so the whole screen is
    // checked. ASSERT stops at the first wrong cell instead of reporting each one.
    for (int r = 0; r < kScreenRows; ++r)
      for (const Cell& c : ScreenModel().cell[r]) ASSERT_EQ(c.attr, kAttr);
  }
}

TEST(Screen, ScrtxtAtColumn79ScrollsBeforeTheText) {
  ScriptedRun run("");
  SCRCLR();
  PutAt(10, 0, "old row ten");
  ScreenModel().cell[10][79].ch = 'Q';
  ScreenModel().row = 10;
  ScreenModel().col = 79;
  SCRTXT("new<");
  // "old row ten" is 11 characters, so 68 blanks put the Q back at column 79. The old row must
  // move up whole, its last cell included, before the new text is written.
  EXPECT_EQ(RowOf(9), "old row ten" + std::string(79 - 11, ' ') + "Q");
  EXPECT_EQ(RowOf(10), "new");
}

TEST(Screen, ScrlinClearsTheCursorsRowOnly) {
  ScriptedRun run("");
  SCRCLR();
  PutAt(9, 0, "above");
  PutAt(10, 0, "do you want a printed copy?(Y/N)Q");
  PutAt(11, 0, "below");
  ScreenModel().row = 10;
  // The prompt fills columns 0 to 31 and the echoed Q column 32, so 33 is where the cursor stands
  // after an answer.
  ScreenModel().col = 33;
  SCRLIN();
  EXPECT_EQ(RowOf(10), "");
  EXPECT_EQ(RowOf(9), "above");
  EXPECT_EQ(RowOf(11), "below");
  EXPECT_EQ(ScreenModel().row, 10);
  EXPECT_EQ(ScreenModel().col, 0);
}

TEST(Screen, ScrclrBlanksEverything) {
  ScriptedRun run("");
  PutAt(3, 4, "text");
  // Set by hand, as is the text above, so that the test covers a clear that has both characters
  // and attributes to reset.
  ScreenModel().cell[7][2].attr = 0x70;
  ScreenModel().row = 12;
  ScreenModel().col = 40;
  SCRCLR();
  for (int r = 0; r < kScreenRows; ++r) {
    for (const Cell& c : ScreenModel().cell[r]) {
      EXPECT_EQ(c.ch, ' ') << r;
      EXPECT_EQ(c.attr, kAttr) << r;
    }
  }
  EXPECT_EQ(ScreenModel().row, 0);
  EXPECT_EQ(ScreenModel().col, 0);
}

struct TtyCase {
  const char* name;
  int row, col;
  std::string text;
  int want_row, want_col;
  int scrolls;
  std::vector<std::pair<int, std::string>> rows;
};

TEST(Screen, TtyoutCases) {
  // Unlike a '<' in SCRTXT, LF keeps the column: "a\nb" from column 5 puts the a at column 5 and
  // the b at column 6 of the next row. BS only moves the cursor, and the next character
  // overwrites: in "ab\bc" the c replaces the b.
  const std::vector<TtyCase> cases = {
      {"wraps after column 79", 10, 78, "abc", 11, 1, 0,
       {{10, std::string(78, ' ') + "ab"}, {11, "c"}}},
      {"column 79 of row 24 scrolls", 24, 79, "x", 24, 0, 1, {{23, std::string(79, ' ') + "x"}}},
      {"CR goes to column 0", 10, 5, "ab\rc", 10, 1, 0, {{10, "c    ab"}}},
      {"LF goes one row down", 10, 5, "a\nb", 11, 7, 0, {{10, "     a"}, {11, "      b"}}},
      {"LF on row 24 scrolls", 24, 3, "\n", 24, 3, 1, {}},
      {"CR LF", 10, 5, "a\r\n", 11, 0, 0, {{10, "     a"}}},
      {"BS goes one column back", 10, 5, "ab\bc", 10, 7, 0, {{10, "     ac"}}},
      {"BS stops at column 0", 10, 0, "\b\bz", 10, 1, 0, {{10, "z"}}},
      {"BEL rings and moves nothing", 10, 5, "\a", 10, 5, 0, {{10, ""}}},
  };
  for (const TtyCase& t : cases) {
    SCOPED_TRACE(t.name);
    ScriptedRun run("");
    SCRCLR();
    // Only the marker is put on the screen beforehand, so whatever else the row checks find was
    // written by the call under test.
    PutAt(kMarkRow, 0, "MARK");
    ScreenModel().row = t.row;
    ScreenModel().col = t.col;
    TeletypeOut(t.text);
    EXPECT_EQ(ScreenModel().row, t.want_row);
    EXPECT_EQ(ScreenModel().col, t.want_col);
    EXPECT_EQ(Scrolls(), t.scrolls);
    for (const auto& [r, want] : t.rows) EXPECT_EQ(RowOf(r), want) << "row " << r;
  }
}

TEST(Screen, TtyoutRingsTheBellInTheStream) {
  ScriptedRun run("");
  TeletypeOut("a\ab");
  // The bell must keep its place between the two letters.
  EXPECT_EQ(run.Out(), "a\ab");
}

}  // namespace
}  // namespace velto
