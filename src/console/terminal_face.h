// The face that draws the 80 x 25 screen model on a terminal.
//
// The screen sits in the top-left of the terminal, which gets rows 1 to 25
// as its scroll region. Every Flush brings the terminal to the model in one
// write: the cells that differ from what the terminal shows, each run with
// an absolute cursor move (the terminal's own wrap is never used), then the
// cursor. A scroll of the model scrolls the region, so a long listing costs
// one line a line. Cells show as their code page 437 glyphs (console/cp437.h).
// After a resume (Env::ConsoleResumed) the whole screen is drawn afresh.
#ifndef VELTO_CONSOLE_TERMINAL_FACE_H_
#define VELTO_CONSOLE_TERMINAL_FACE_H_

#include <string>

#include "console/face.h"
#include "console/key_decoder.h"
#include "console/screen.h"

namespace velto {

class TerminalFace final : public Face {
 public:
  explicit TerminalFace(bool utf8);
  void OnPut(unsigned char) override {}
  void OnNewRow() override {}
  void OnScroll() override;
  void OnBell() override;
  void OnClearRow() override {}
  void OnClearScreen() override;
  void Flush(const Screen& s) override;
  // The next Flush clears the terminal and draws every cell.
  void RedrawAll() { full_ = true; }

 private:
  void MoveTo(int row, int col);
  std::string out_;
  Cell shown_[kScreenRows][kScreenCols];  // what the terminal shows
  int term_row_ = -1;                     // the terminal's cursor; -1 unknown
  int term_col_ = -1;
  bool full_ = true;
  bool utf8_;
};

// The one decoder of the keyboard's bytes (GETKEY and the line editor).
KeyDecoder& TerminalKeys();
// Draws the whole screen again when the program has been resumed; a stream
// on a small terminal only gets its raw keys back.
void TerminalRefresh();

}  // namespace velto

#endif  // VELTO_CONSOLE_TERMINAL_FACE_H_
