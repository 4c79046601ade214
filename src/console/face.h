// The console's two faces, chosen once at start by ConsoleStart().
//
// The stream face (scripts, pipes, tests; also a terminal below 80 x 25)
// writes to standard output what the screen would show, in order: every
// character put on the screen; '\n' whenever the cursor moves to a new row
// (line end, wrap after column 79, scroll before a text); BEL for the bell;
// for SCRLIN a '\n' when the current output line is not empty. SCRCLR
// writes nothing. Every answer is one line of standard input. On a terminal
// smaller than 80 x 25 the same stream is written, keys are read one at a
// time, and a character put on the screen goes out as its glyph
// (console/cp437.h), never as a control.
//
// The terminal face draws the 80 x 25 model in the top-left of a terminal of
// at least 80 x 25 and reads keys one at a time (console/terminal_face.*).
#ifndef VELTO_CONSOLE_FACE_H_
#define VELTO_CONSOLE_FACE_H_

#include <string>

#include "console/screen.h"
#include "platform/env.h"

namespace velto {

// What the screen writers tell the face, one event per change.
class Face {
 public:
  virtual ~Face() = default;
  virtual void OnPut(unsigned char ch) = 0;  // a character put at the cursor
  virtual void OnNewRow() = 0;               // the cursor moved to a new row
  virtual void OnScroll() {}                 // the screen scrolled up one line
  virtual void OnBell() = 0;
  virtual void OnClearRow() = 0;             // SCRLIN
  virtual void OnClearScreen() {}            // SCRCLR
  // The end of one operation: show the model as it now stands.
  virtual void Flush(const Screen&) {}
};

// Selects the faces from ENV().Console(); safe to call again (tests).
void ConsoleStart();
// Puts the terminal back in its normal mode; safe to call more than once.
void ConsoleStop();
Face& FACE();

// The stream face's writer, also used under the terminal face when the
// terminal is smaller than 80 x 25.
class StreamFace final : public Face {
 public:
  // glyphs: the stream goes to a terminal (utf8: one that shows UTF-8).
  explicit StreamFace(bool glyphs = false, bool utf8 = false)
      : glyphs_(glyphs), utf8_(utf8) {}
  void OnPut(unsigned char ch) override;
  void OnNewRow() override;
  void OnBell() override;
  void OnClearRow() override;
  void Flush(const Screen&) override;

 private:
  void Emit(char ch);
  std::string pending_;
  bool line_used_ = false;  // the current output line holds characters
  bool glyphs_;
  bool utf8_;
};

// ---- Console input ----

// Sticky end of the console input: once it has ended it stays ended.
bool ConsoleInputEnded();
// Keys are read one at a time from a terminal (terminal face input).
bool ConsoleRawKeys();
void MarkConsoleInputEnded();

// Terminal face hooks (console/terminal_face.cc), used while keys are raw:
// starting afresh (the face that draws the screen when kind.draw_screen,
// else nullptr: the stream face serves); one decoded key (0..255, or -1
// when the input has ended); one edited line; putting the terminal back.
Face* TerminalStart(const ConsoleKind& kind);
void TerminalRestore();
int TerminalReadKey();
LineStatus TerminalReadLine(std::string* line, int len);

}  // namespace velto

#endif  // VELTO_CONSOLE_FACE_H_
