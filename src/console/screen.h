// SPDX-License-Identifier: MIT
// The 80 x 25 text screen and its writers.
//
// The screen is a model of 25 rows (0 top to 24 bottom) by 80 columns (0 to
// 79) of cells, each a character and attribute 7, with a cursor. Every writer
// changes the model and tells the console face (console/face.h), which shows
// the change on a terminal or writes it to a stream.
//
// SCRTXT marks: '<' ends the line (cursor to column 0 of the next row,
// scrolling on row 24); '_' ends a prompt (cursor stays). Nothing after the
// first marker is shown; a text longer than the rest of its row goes on at
// column 0 of the next row (scrolling on row 24), so one call may fill
// several rows.
#ifndef VELTO_CONSOLE_SCREEN_H_
#define VELTO_CONSOLE_SCREEN_H_

#include <string_view>

namespace velto {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr unsigned char kAttr = 7;  // light grey on black
// Cell::typed of the second cell of a wide character (two columns on a
// terminal, as East Asian characters are): it shows nothing of its own.
constexpr char32_t kRightHalf = 0x110000;

struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = kAttr;
  // Not 0: the cell shows this character, typed as several bytes in a UTF-8
  // locale (ch then holds its first byte), or is the right half of the wide
  // character before it (kRightHalf); 0: it shows ch.
  char32_t typed = 0;
};

struct Screen {
  Cell cell[kScreenRows][kScreenCols];
  int row = 0;
  int col = 0;

  // The characters of row r (a cell that shows a typed character gives its
  // first byte); buf: 80 characters.
  std::string_view RowText(int r, char* buf) const;
};

// The screen model the writers work on.
Screen& ScreenModel();
// The whole screen up one line, the new bottom row blank; the cursor stays.
void ScrollScreenUp();

// All 2,000 cells blank, cursor to row 0, column 0.
void SCRCLR();
// Shows text at the cursor up to its first marker.
void SCRTXT(std::string_view text);
// The cursor's row blank, cursor to its column 0.
void SCRLIN();
// Sounds the bell.
void BEEP();
// Teletype output of one character at the cursor: a printable character is
// put and the cursor advances (wrapping after column 79, scrolling at the
// bottom); CR goes to column 0, LF one row down, BS one column back, BEL
// sounds. Used for key echo and for messages that bypass SCRTXT.
void TeletypeOut(unsigned char ch);
void TeletypeOut(std::string_view text);
// Teletype output of what the user typed: in a UTF-8 locale a character
// typed as several bytes is put as one cell that shows it (two cells for a
// wide character, the second kRightHalf); every other byte as TeletypeOut
// puts it.
void TypedOut(std::string_view text);
// The longest start of typed text that TypedOut shows in at most cells cells
// (never cutting a character typed as several bytes in two).
std::string_view TypedText(std::string_view text, int cells);
// The cells (1 or 2) that the character at the start of text takes.
int TypedCells(std::string_view text);
// The length of the character typed as several bytes that begins text (2 to
// 4 bytes of well-formed UTF-8, its code point in *cp), in a UTF-8 locale;
// else 0.
int TypedCharAt(std::string_view text, char32_t* cp);

}  // namespace velto

#endif  // VELTO_CONSOLE_SCREEN_H_
