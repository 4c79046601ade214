// SPDX-License-Identifier: MIT
#include "console/screen.h"

#include "console/cp437.h"
#include "console/face.h"

namespace velto {

namespace {

Screen screen_model;

void BlankRow(int r) {
  for (Cell& c : screen_model.cell[r]) c = Cell{};
}

// Column 0 of the next row, scrolling on the bottom row.
void NextRow() {
  Screen& s = screen_model;
  if (s.row >= kScreenRows - 1) {
    ScrollScreenUp();
    s.row = kScreenRows - 1;
  } else {
    ++s.row;
  }
  s.col = 0;
  CurrentFace().OnNewRow();
}

void Put(unsigned char ch, char32_t typed = 0) {
  Screen& s = screen_model;
  s.cell[s.row][s.col] = Cell{ch, kAttr, typed};
  CurrentFace().OnPut(s.cell[s.row][s.col]);
}

// A printable cell at the cursor by teletype output.
void TtyPut(unsigned char ch, char32_t typed) {
  Screen& s = screen_model;
  if (s.col >= kScreenCols) NextRow();
  Put(ch, typed);
  if (++s.col >= kScreenCols) NextRow();
}

void TtyChar(unsigned char ch) {
  Screen& s = screen_model;
  switch (ch) {
    case '\r':
      s.col = 0;
      return;
    case '\n': {
      const int col = s.col;  // a line feed only goes down
      NextRow();
      s.col = col;
      return;
    }
    case '\b':
      if (s.col > 0) --s.col;
      return;
    case 7:
      CurrentFace().OnBell();
      return;
    default:
      TtyPut(ch, 0);
  }
}

}  // namespace

std::string_view Screen::RowText(int r, char* buf) const {
  for (int c = 0; c < kScreenCols; ++c) buf[c] = static_cast<char>(cell[r][c].ch);
  return std::string_view(buf, kScreenCols);
}

Screen& ScreenModel() { return screen_model; }

void ScrollScreenUp() {
  for (int r = 0; r < kScreenRows - 1; ++r)
    for (int c = 0; c < kScreenCols; ++c)
      screen_model.cell[r][c] = screen_model.cell[r + 1][c];
  BlankRow(kScreenRows - 1);
  CurrentFace().OnScroll();
}

void SCRCLR() {
  for (int r = 0; r < kScreenRows; ++r) BlankRow(r);
  screen_model.row = 0;
  screen_model.col = 0;
  CurrentFace().OnClearScreen();
  CurrentFace().Flush(screen_model);
}

void SCRTXT(std::string_view text) {
  Screen& s = screen_model;
  // A text never starts in the last column: the screen scrolls first and the
  // text starts at column 0 of the cursor's row.
  if (s.col >= kScreenCols - 1) {
    ScrollScreenUp();
    s.col = 0;
    CurrentFace().OnNewRow();
  }
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char ch = text[i];
    if (ch == '_') break;
    if (ch == '<') {
      NextRow();
      break;
    }
    Put(static_cast<unsigned char>(ch));
    if (s.col < kScreenCols - 1) {
      ++s.col;
      continue;
    }
    // A full row: a following '<' is this row's line end, taken once.
    const bool line_end_next = i + 1 < n && text[i + 1] == '<';
    NextRow();
    if (line_end_next) break;
  }
  CurrentFace().Flush(s);
}

void SCRLIN() {
  BlankRow(screen_model.row);
  screen_model.col = 0;
  CurrentFace().OnClearRow();
  CurrentFace().Flush(screen_model);
}

void BEEP() {
  CurrentFace().OnBell();
  CurrentFace().Flush(screen_model);
}

void TeletypeOut(unsigned char ch) {
  TtyChar(ch);
  CurrentFace().Flush(screen_model);
}

void TeletypeOut(std::string_view text) {
  for (char ch : text) TtyChar(static_cast<unsigned char>(ch));
  CurrentFace().Flush(screen_model);
}

int TypedCharAt(std::string_view text, char32_t* cp) {
  if (!ConsoleUtf8()) return 0;
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), cp);
}

void TypedOut(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t cp;
    const int len = TypedCharAt(text.substr(i), &cp);
    if (len > 0) {
      const bool wide = WideGlyph(cp);
      // A wide character never begins in a row's last column: a blank there
      // first, as a terminal leaves it.
      if (wide && screen_model.col == kScreenCols - 1) TtyPut(' ', 0);
      TtyPut(static_cast<unsigned char>(text[i]), cp);
      if (wide) TtyPut(' ', kRightHalf);
      i += static_cast<size_t>(len);
    } else {
      TtyChar(static_cast<unsigned char>(text[i++]));
    }
  }
  CurrentFace().Flush(screen_model);
}

int TypedCells(std::string_view text) {
  char32_t cp;
  return TypedCharAt(text, &cp) > 0 && WideGlyph(cp) ? 2 : 1;
}

std::string_view TypedText(std::string_view text, int cells) {
  size_t i = 0;
  int n = 0;
  while (i < text.size()) {
    char32_t cp;
    const int len = TypedCharAt(text.substr(i), &cp);
    n += TypedCells(text.substr(i));
    if (n > cells) break;
    i += len > 0 ? static_cast<size_t>(len) : 1;
  }
  return text.substr(0, i);
}

}  // namespace velto
