// SPDX-License-Identifier: MIT
// The stream face: what the screen shows, written in order as a stream.
//
// StreamWriter writes every character put on the screen; '\n' whenever the
// cursor moves to a new row (line end, wrap after column 79, scroll before a
// text); BEL for the bell. SCRCLR writes nothing. To a terminal a character
// goes out as its glyph (console/cp437.h), never as a control (a character
// typed in UTF-8 as its bytes, the right half of a wide one as nothing), and the
// blanks at the end of a row are not sent (in a window narrower than the
// row they would wrap into rows that look empty): blanks go out when a
// character follows them on the row, or at Flush, where the cursor must
// stand after them (a prompt that ends in a blank).
//
// StreamFace, on a pipe or a file: the bytes as they are; for SCRLIN a '\n'
// when the current output line is not empty; every answer is one line of
// standard input (a key: its first character, an empty line Enter), the
// line echoed as it was taken. On a terminal that takes no control
// sequences: the same stream as glyphs, keys read one at a time
// (console/terminal_keys.h), lines by the plain line editor; after a stop
// and fg the prompt and what is typed of the answer are written again.
#ifndef VELTO_CONSOLE_STREAM_FACE_H_
#define VELTO_CONSOLE_STREAM_FACE_H_

#include <string>
#include <string_view>

#include "console/face.h"

namespace velto {

class StreamWriter {
 public:
  // glyphs: the stream goes to a terminal (utf8: one that shows UTF-8).
  void Reset(bool glyphs, bool utf8);
  void Put(const Cell& c);
  void NewRow();
  void Bell() { Emit("\a"); }
  // Bytes for a terminal as they stand (control sequences).
  void Emit(std::string_view bytes);
  // Characters written since the last new row.
  int run() const { return run_; }
  void set_run(int run) { run_ = run; }
  bool glyphs() const { return glyphs_; }
  bool utf8() const { return utf8_; }
  void Flush();
  // Drops what is held and not yet written.
  void Discard() {
    pending_.clear();
    blanks_ = 0;
  }

 private:
  void Spill();
  void SendBlanks();
  std::string pending_;
  int blanks_ = 0;  // blanks put on the row and not yet sent (glyphs only)
  int run_ = 0;
  bool glyphs_ = false;
  bool utf8_ = false;
};

class StreamFace final : public Face {
 public:
  // keys: a terminal that takes no control sequences; else a pipe or a file.
  void Reset(bool keys, bool utf8);
  void OnPut(const Cell& c) override { out_.Put(c); }
  void OnNewRow() override { out_.NewRow(); }
  void OnBell() override { out_.Bell(); }
  void OnClearRow() override;
  void Draw(const Screen&) override { out_.Flush(); }
  int ReadKey() override;
  LineStatus ReadLine(std::string* line, int len) override;
  void Enter(int, int, bool) override {}
  // On a terminal: the cursor's row up to the cursor (the prompt and what is
  // typed of the answer) is written again on the fresh row the shell left.
  void OnContinued(const Screen& s) override;

 private:
  StreamWriter out_;
  bool keys_ = false;
};

}  // namespace velto

#endif  // VELTO_CONSOLE_STREAM_FACE_H_
