// SPDX-License-Identifier: MIT
#include "console/narrow_face.h"

#include <cstdio>

#include "console/cp437.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "console/terminal_keys.h"

namespace velto {

namespace {

// The characters of row r before column n, trailing blanks dropped when
// trim.
int RowLength(const Screen& s, int r, int n, bool trim) {
  if (!trim) return n;
  while (n > 0 && s.cell[r][n - 1].ch == ' ') --n;
  return n;
}

}  // namespace

void NarrowFace::Reset(bool utf8) { out_.Reset(true, utf8); }

int NarrowFace::Column() const {
  const int run = out_.run();
  return run == 0 ? 0 : (run - 1) % cols_ + 1;
}

void NarrowFace::Right(std::string* seq, int n) const {
  if (n <= 0) return;
  char buf[16];
  const int len = std::snprintf(buf, sizeof buf, "\033[%dC", n);
  seq->append(buf, static_cast<size_t>(len));
}

void NarrowFace::OnClearRow() {
  const int run = out_.run();
  if (run == 0) return;
  int up = (run - 1) / cols_;  // rows the line took above the cursor's
  if (up > rows_ - 1) up = rows_ - 1;
  std::string seq = "\r";
  if (up > 0) {
    char buf[16];
    const int len = std::snprintf(buf, sizeof buf, "\033[%dA", up);
    seq.append(buf, static_cast<size_t>(len));
  }
  seq += "\033[J";
  out_.Emit(seq);
  out_.set_run(0);
}

int NarrowFace::ReadKey() { return TerminalQuestionKey(); }

LineStatus NarrowFace::ReadLine(std::string* line, int len) { return EditLine(line, len); }

void NarrowFace::Enter(int rows, int cols, bool afresh) {
  if (rows > 0) rows_ = rows;  // a size not known keeps the last one
  if (cols > 0) cols_ = cols > 1 ? cols : 2;
  if (afresh) Relay();
}

void NarrowFace::Relay() {
  // What was held for the window as it was goes; no scroll region (the
  // drawn face's), the window cleared.
  out_.Discard();
  out_.Emit("\033[r\033[H\033[2J");
  out_.set_run(0);
  const Screen& s = ScreenModel();
  const LineInEdit* edit = ConsoleEdit();
  const int end = edit ? edit->start : s.row * kScreenCols + s.col;
  if (end < 0) return;  // the line's start has scrolled off the screen
  const int last = end / kScreenCols;
  const int last_col = end % kScreenCols;
  auto cost = [&](int r) {
    const int n = r == last ? last_col : RowLength(s, r, kScreenCols, true);
    return n == 0 ? 1 : (n + cols_ - 1) / cols_;
  };
  int budget = rows_ - cost(last);
  int first = last;
  while (first > 0 && budget - cost(first - 1) >= 0) budget -= cost(--first);
  for (int r = first; r <= last; ++r) {
    const int n = r == last ? last_col : RowLength(s, r, kScreenCols, true);
    for (int c = 0; c < n; ++c) out_.Put(s.cell[r][c]);
    if (r < last) out_.NewRow();
  }
}

void NarrowFace::DrawEdit(const LineInEdit& edit, bool first) {
  if (first) {
    int col = Column();
    const int room = kMinField < cols_ - 1 ? kMinField : cols_ - 1;
    if (col > cols_ - 1 - room) {  // too little room left, or a wrap pending
      out_.Emit("\r\n");
      out_.set_run(0);
      col = 0;
    }
    field_col_ = col;
    field_run_ = out_.run();
    off_ = 0;
    if (edit.n == 0) {
      out_.Flush();
      return;
    }
  }
  int width = cols_ - 1 - field_col_;  // the last column stays free
  if (width < 1) width = 1;
  // Sideways: the field as full as it can be, the cursor on view.
  if (off_ > edit.n - (width - 1)) off_ = edit.n - (width - 1);
  if (off_ < 0) off_ = 0;
  if (edit.k < off_) off_ = edit.k;
  if (edit.k - off_ > width - 1) off_ = edit.k - (width - 1);
  std::string seq = "\r";
  Right(&seq, field_col_);
  const int shown_end = edit.n < off_ + width ? edit.n : off_ + width;
  for (int i = off_; i < shown_end; ++i)
    AppendGlyph(&seq, edit.cells[i].ch, edit.cells[i].typed, out_.utf8());
  seq += "\033[K\r";
  Right(&seq, field_col_ + edit.k - off_);
  out_.Emit(seq);
  out_.Flush();
}

void NarrowFace::EndEdit(const LineInEdit& edit) {
  std::string seq = "\r";
  Right(&seq, field_col_);
  seq += "\033[K";
  for (int i = 0; i < edit.n; ++i)
    AppendGlyph(&seq, edit.cells[i].ch, edit.cells[i].typed, out_.utf8());
  out_.Emit(seq);
  out_.set_run(field_run_ + edit.n);
}

}  // namespace velto
