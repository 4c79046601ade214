// SPDX-License-Identifier: MIT
// The narrow face: a terminal narrower than the 80-column screen.
//
// What the screen shows goes out as the stream face writes it (glyphs, '\n'
// at every new row), and the terminal wraps rows longer than the window.
// A wrong key at a question rubs out its own row (SCRLIN erases the rows the
// current line took on the terminal), so the prompt is asked again in
// place. A typed line is edited on one row, from where the prompt left the
// cursor to the window's last column but one (on a fresh row when fewer than
// kMinField columns are left): the row is scrolled sideways to keep the
// cursor on view, and when the line is done it is written out whole, as its
// echo would be. Laid out afresh (a resize, a resume), the window is cleared
// and the screen's rows up to the cursor (up to the line being typed) are
// written again, as many as fit, the line being typed then shown again.
#ifndef VELTO_CONSOLE_NARROW_FACE_H_
#define VELTO_CONSOLE_NARROW_FACE_H_

#include <string>

#include "console/face.h"
#include "console/stream_face.h"

namespace velto {

constexpr int kMinField = 10;  // columns a typed line is given at least

class NarrowFace final : public Face {
 public:
  void Reset(bool utf8);
  void OnPut(const Cell& c) override { out_.Put(c); }
  void OnNewRow() override { out_.NewRow(); }
  void OnBell() override { out_.Bell(); }
  void OnClearRow() override;
  void Draw(const Screen&) override { out_.Flush(); }
  int ReadKey() override;
  LineStatus ReadLine(std::string* line, int len) override;
  void Enter(int rows, int cols, bool afresh) override;
  void DrawEdit(const LineInEdit& edit, bool first) override;
  void EndEdit(const LineInEdit& edit) override;

 private:
  void Relay();
  // The terminal's column after what was written: 0..cols_, cols_ when the
  // next character wraps.
  int Column() const;
  void Right(std::string* seq, int n) const;  // the cursor n columns right

  StreamWriter out_;
  int rows_ = 24;
  int cols_ = 79;
  int field_col_ = 0;  // the terminal column where the line's row begins
  int field_run_ = 0;  // the stream's characters on its row before the line
  int off_ = 0;        // the line's first character on view
};

}  // namespace velto

#endif  // VELTO_CONSOLE_NARROW_FACE_H_
