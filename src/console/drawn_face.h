// SPDX-License-Identifier: MIT
// The drawn face: the 80 x 25 screen model drawn on a terminal of at least
// 80 columns.
//
// The screen takes the terminal's top-left 80 columns and as many rows as
// the window has, 25 at most; these rows are its scroll region. A window of
// fewer than 25 rows shows the model's lowest rows in use (down to the
// cursor's row, or to the lowest row with a character when that is lower),
// as many as fit; the cursor's row is always on view. Every Flush brings the
// terminal to the model in one write: the cells that differ from what the
// terminal shows, each run with an absolute cursor move (the terminal's own
// wrap is never used), then the cursor. A scroll of the model, and of the
// rows on view, scrolls the region, so a long listing costs one line a line.
// Cells show as their code page 437 glyphs (console/cp437.h), a cell that
// holds a character typed in UTF-8 as that character (a wide one over its
// two cells). Laid out
// afresh (a resize, a resume), the whole screen is drawn anew.
#ifndef VELTO_CONSOLE_DRAWN_FACE_H_
#define VELTO_CONSOLE_DRAWN_FACE_H_

#include <string>

#include "console/face.h"
#include "console/screen.h"

namespace velto {

class DrawnFace final : public Face {
 public:
  void Reset(bool utf8);
  void OnPut(const Cell&) override {}
  void OnNewRow() override {}
  void OnScroll() override;
  void OnBell() override;
  void OnClearRow() override {}
  void OnClearScreen() override { full_ = true; }
  void Draw(const Screen& s) override;
  int ReadKey() override;
  LineStatus ReadLine(std::string* line, int len) override;
  void Enter(int rows, int cols, bool afresh) override;

 private:
  void MoveTo(int row, int col);  // terminal rows, 0 .. rows_ - 1
  void ScrollRegion();            // the rows on view up one line
  std::string out_;
  Cell shown_[kScreenRows][kScreenCols];  // what the terminal's rows show
  int rows_ = kScreenRows;                // rows on view
  int top_ = 0;                           // the model's row on the first of them
  int term_row_ = -1;                     // the terminal's cursor; -1 unknown
  int term_col_ = -1;
  bool full_ = true;
  bool utf8_ = false;
};

}  // namespace velto

#endif  // VELTO_CONSOLE_DRAWN_FACE_H_
