#include "console/terminal_face.h"

#include <cstdio>

#include "console/cp437.h"
#include "console/line_editor.h"
#include "platform/env.h"

namespace velto {

namespace {

// Plain attributes, rows 1 to 25 as the scroll region (this homes the
// cursor), the whole terminal cleared.
constexpr char kFullStart[] = "\033[0m\033[1;25r\033[H\033[2J";
constexpr char kHideCursor[] = "\033[?25l";
constexpr char kShowCursor[] = "\033[?25h";

TerminalFace* drawn_face = nullptr;  // null while a stream serves
KeyDecoder decoder;

}  // namespace

TerminalFace::TerminalFace(bool utf8) : utf8_(utf8) { out_.reserve(16384); }

void TerminalFace::MoveTo(int row, int col) {
  if (row == term_row_ && col == term_col_) return;
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "\033[%d;%dH", row + 1, col + 1);
  out_.append(buf, static_cast<size_t>(n));
  term_row_ = row;
  term_col_ = col;
}

void TerminalFace::OnScroll() {
  if (full_) return;  // everything is drawn afresh anyway
  // A line feed on the region's bottom row scrolls the region.
  if (term_row_ != kScreenRows - 1) MoveTo(kScreenRows - 1, 0);
  out_.push_back('\n');
  term_col_ = -1;  // the line feed may or may not return the carriage
  for (int r = 0; r < kScreenRows - 1; ++r)
    for (int c = 0; c < kScreenCols; ++c) shown_[r][c] = shown_[r + 1][c];
  for (Cell& c : shown_[kScreenRows - 1]) c = Cell{};
}

void TerminalFace::OnBell() { out_.push_back('\a'); }

void TerminalFace::OnClearScreen() { full_ = true; }

void TerminalFace::Flush(const Screen& s) {
  if (ENV().ConsoleResumed()) full_ = true;
  if (full_) {
    out_ += kFullStart;
    for (auto& row : shown_)
      for (Cell& c : row) c = Cell{};
    term_row_ = 0;
    term_col_ = 0;
    full_ = false;
  }
  bool hidden = false;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& want = s.cell[r][c];
      Cell& have = shown_[r][c];
      if (want.ch == have.ch && want.attr == have.attr) continue;
      if (!hidden) {
        out_ += kHideCursor;
        hidden = true;
      }
      MoveTo(r, c);
      const bool one_column = AppendGlyph(&out_, want.ch, utf8_);
      have = want;
      // After a glyph outside ASCII the terminal's idea of its width decides
      // where the cursor is; the next cell is placed afresh.
      term_col_ = one_column ? c + 1 : -1;
    }
  }
  const int col = s.col < kScreenCols ? s.col : kScreenCols - 1;
  MoveTo(s.row, col);
  if (hidden) out_ += kShowCursor;
  if (out_.empty()) return;
  ENV().WriteOut(out_);
  out_.clear();
}

KeyDecoder& TerminalKeys() { return decoder; }

void TerminalRefresh() {
  if (!ENV().ConsoleResumed()) return;
  if (drawn_face == nullptr) return;
  drawn_face->RedrawAll();
  drawn_face->Flush(SCREEN());
}

Face* TerminalStart(const ConsoleKind& kind) {
  static TerminalFace face(false);
  decoder.Reset();
  LineEditorReset();
  if (!kind.draw_screen) {
    drawn_face = nullptr;
    return nullptr;
  }
  face = TerminalFace(kind.utf8);
  drawn_face = &face;
  return drawn_face;
}

void TerminalRestore() { ENV().ConsoleRestore(); }

int TerminalReadKey() {
  for (;;) {
    const int key = decoder.Next();
    if (key == kKeyResume) {
      TerminalRefresh();
      continue;
    }
    if (key == kKeyEnded) return -1;
    if (key >= kFnKey) return 128 + (key - kFnKey);  // every scan code is below 128
    return key;
  }
}

LineStatus TerminalReadLine(std::string* line, int len) {
  return EditLine(line, len, drawn_face != nullptr);
}

}  // namespace velto
