// SPDX-License-Identifier: MIT
#include "console/drawn_face.h"

#include <cstdio>

#include "console/cp437.h"
#include "console/line_editor.h"
#include "console/terminal_keys.h"
#include "platform/env.h"

namespace velto {

namespace {

constexpr char kHideCursor[] = "\033[?25l";
constexpr char kShowCursor[] = "\033[?25h";

// The lowest row in use: the cursor's, or a lower one holding a character
// (a line being edited that goes on below its cursor).
int LowestInUse(const Screen& s) {
  for (int r = kScreenRows - 1; r > s.row; --r)
    for (const Cell& c : s.cell[r])
      if (c.ch != ' ') return r;
  return s.row;
}

}  // namespace

void DrawnFace::Reset(bool utf8) {
  utf8_ = utf8;
  out_.clear();
  out_.reserve(16384);
  rows_ = kScreenRows;
  top_ = 0;
  full_ = true;
}

void DrawnFace::Enter(int rows, int, bool afresh) {
  if (rows > 0) rows_ = rows < kScreenRows ? rows : kScreenRows;  // else the last
  full_ = true;
  if (afresh) out_.clear();  // what was held for the window as it was
}

void DrawnFace::MoveTo(int row, int col) {
  if (row == term_row_ && col == term_col_) return;
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "\033[%d;%dH", row + 1, col + 1);
  out_.append(buf, static_cast<size_t>(n));
  term_row_ = row;
  term_col_ = col;
}

void DrawnFace::ScrollRegion() {
  // A line feed on the region's bottom row scrolls the region.
  if (term_row_ != rows_ - 1) MoveTo(rows_ - 1, 0);
  out_.push_back('\n');
  term_col_ = -1;  // the line feed may or may not return the carriage
  for (int r = 0; r < rows_ - 1; ++r)
    for (int c = 0; c < kScreenCols; ++c) shown_[r][c] = shown_[r + 1][c];
  for (Cell& c : shown_[rows_ - 1]) c = Cell{};
}

void DrawnFace::OnScroll() {
  // Everything is drawn afresh anyway, or a single row is simply redrawn.
  if (full_ || rows_ < 2) return;
  ScrollRegion();
}

void DrawnFace::OnBell() { out_.push_back('\a'); }

void DrawnFace::Draw(const Screen& s) {
  // The rows on view: the lowest in use, the cursor's among them.
  int top = LowestInUse(s) - rows_ + 1;
  if (top > s.row) top = s.row;
  if (top > kScreenRows - rows_) top = kScreenRows - rows_;
  if (top < 0) top = 0;
  if (full_) {
    // Plain attributes, the rows on view as the scroll region (this homes
    // the cursor), the whole terminal cleared.
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "\033[0m\033[1;%dr\033[H\033[2J", rows_);
    out_.append(buf, static_cast<size_t>(n));
    for (auto& row : shown_)
      for (Cell& c : row) c = Cell{};
    term_row_ = 0;
    term_col_ = 0;
    full_ = false;
  } else if (top > top_ && top - top_ < rows_ && rows_ >= 2) {
    for (int i = top_; i < top; ++i) ScrollRegion();
  }
  top_ = top;
  bool hidden = false;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& want = s.cell[top + r][c];
      Cell& have = shown_[r][c];
      if (want.ch == have.ch && want.attr == have.attr && want.typed == have.typed) continue;
      if (want.typed == kRightHalf) {  // drawn with the left half
        have = want;
        term_col_ = -1;
        continue;
      }
      if (!hidden) {
        out_ += kHideCursor;
        hidden = true;
      }
      MoveTo(r, c);
      const bool one_column = AppendGlyph(&out_, want.ch, want.typed, utf8_);
      have = want;
      // After a glyph outside ASCII the terminal's idea of its width decides
      // where the cursor is; the next cell is placed afresh.
      term_col_ = one_column ? c + 1 : -1;
    }
  }
  const int col = s.col < kScreenCols ? s.col : kScreenCols - 1;
  MoveTo(s.row - top, col);
  if (hidden) out_ += kShowCursor;
  if (out_.empty()) return;
  CurrentEnv().WriteOut(out_);
  out_.clear();
}

int DrawnFace::ReadKey() { return TerminalQuestionKey(); }

LineStatus DrawnFace::ReadLine(std::string* line, int len) { return EditLine(line, len); }

}  // namespace velto
