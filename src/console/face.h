// SPDX-License-Identifier: MIT
// The faces of the console: how the 80 x 25 screen model and the keyboard
// meet the user. Each face owns its output and its input; the console
// chooses one at start (ConsoleStart) and again after every resume or
// resize of the window, and the screen writers, GETKEY and RDLINE ask
// CurrentFace() for everything.
//
//   stream (console/stream_face.h)  standard input or output is a pipe or
//       a file: what the screen would show is written as a stream, every
//       answer is one line of standard input. Also a terminal that takes no
//       control sequences (TERM dumb or unset) or whose size cannot be told:
//       the same stream, keys read one at a time, plain line input.
//   narrow (console/narrow_face.h)  a terminal narrower than 80 columns: the
//       stream, with a one-row line editor and wrong keys rubbed out.
//   drawn (console/drawn_face.h)  a terminal of 80 columns or more: the
//       80 x 25 screen drawn, on fewer rows its lowest rows in use.
#ifndef VELTO_CONSOLE_FACE_H_
#define VELTO_CONSOLE_FACE_H_

#include <string>
#include <string_view>

#include "console/screen.h"
#include "platform/env.h"

namespace velto {

// The line being edited (console/line_editor.h), as the faces show it.
struct LineInEdit {
  int start;          // screen position (row * 80 + column) of its first cell
  const Cell* cells;  // the cells it shows (a character typed as several
                      // bytes is one cell)
  int n;              // how many
  int k;              // the cursor's cell, 0..n
};

class Face {
 public:
  virtual ~Face() = default;

  // ---- What the screen writers tell the face, one event per change ----
  virtual void OnPut(const Cell& c) = 0;     // a cell put at the cursor
  virtual void OnNewRow() = 0;               // the cursor moved to a new row
  virtual void OnScroll() {}                 // the screen scrolled up one line
  virtual void OnBell() = 0;
  virtual void OnClearRow() = 0;             // SCRLIN
  virtual void OnClearScreen() {}            // SCRCLR
  // The end of one operation: show the model as it now stands. After a
  // resume or a resize the console chooses its face afresh instead, and the
  // face chosen shows everything.
  void Flush(const Screen& s);

  // ---- Input ----
  // One key for GETKEY: 0..255 (a key without a character code as 128 + its
  // scan code, a sequence that is no key of the PC keyboard as 0), kUtf8Key
  // | its code point for a character typed as several bytes in a UTF-8
  // locale (console/key_decoder.h), or -1 when the console input has ended.
  virtual int ReadKey() = 0;
  // One line for RDLINE: at most len characters, tabs as blanks and no other
  // control characters, echoed; the cursor then at column 0 of the row after
  // it. kRead, kEnded (for good) or kFailed.
  virtual LineStatus ReadLine(std::string* line, int len) = 0;

  // ---- The line editor ----
  // Shows the line being edited; first: it has just begun, or the face has
  // just been chosen. The model (ScreenModel()) already holds the line's cells.
  void ShowEdit(const LineInEdit& edit, bool first);
  // The line is done: the face shows it as its echo would have.
  virtual void EndEdit(const LineInEdit&) {}

  // Called when the console chooses this face: the window is rows x cols
  // (0 x 0 when not known); afresh: the window shows something else (another
  // face, a shell while the program was stopped), so everything is laid out
  // anew.
  virtual void Enter(int rows, int cols, bool afresh) = 0;
  virtual void Draw(const Screen& s) = 0;
  virtual void DrawEdit(const LineInEdit&, bool) { Draw(ScreenModel()); }
  // After Enter: the program was stopped and continued, the shell having
  // written over the terminal (a face that lays itself out afresh has
  // nothing more to do).
  virtual void OnContinued(const Screen&) {}
};

// Chooses the face from CurrentEnv().Console() and the window's size, and
// makes ConsistencyStop the catalogue's consistency stop; safe to call again
// (tests).
void ConsoleStart();
// Puts the console back to its state at program start, before ConsoleStart:
// the screen model blank, the stream face, no console kind, the input not
// ended, no line in edit, the key decoder idle, the line history empty.
void ConsoleReset();
// The consistency stop of a run (a function number outside the catalogue
// reached it, engine/catalogue.h): what the screen still holds goes out
// first, then text and CR LF, and the program ends with status 0 (the
// terminal is put back on the way out).
[[noreturn]] void ConsistencyStop(std::string_view text);
// Puts the terminal back in its normal mode; safe to call more than once.
void ConsoleStop();
Face& CurrentFace();

// The line being edited now, or nullptr; set by the line editor.
const LineInEdit* ConsoleEdit();
void SetConsoleEdit(const LineInEdit* edit);

// The terminal shows UTF-8 (from the locale): characters typed as several
// bytes are shown as one character each (console/screen.h TypedOut).
bool ConsoleUtf8();

// ---- Console input ----

// Sticky end of the console input: once it has ended it stays ended.
bool ConsoleInputEnded();
void MarkConsoleInputEnded();

}  // namespace velto

#endif  // VELTO_CONSOLE_FACE_H_
