// The line editor of the terminal face: one line typed at the keyboard,
// shown through the screen model while it is edited.
//
// EditLine reads keys (TerminalKeys) until Enter and leaves the line, at
// most len characters (len above kInputLen counts as kInputLen), in *line;
// the cursor then stands at column 0 of the row after the line, scrolling
// at the bottom, as if the line had been echoed by teletype output. Keys:
//   printable characters and Tab (bytes 32..126, 128..255, 9) go in at the
//   cursor; the bell when the line is full;
//   Backspace (8 or 127) deletes before the cursor, Del and Ctrl-D (on a
//   line with characters) at it; Ctrl-U erases the line;
//   Left, Right, Home, End move the cursor;
//   Up and Down recall the earlier lines of the run (the last kHistoryLines
//   lines with characters), Down past the newest gives back the line being
//   typed;
//   Enter (CR, or LF) ends the line; other keys do nothing.
// drawn false (a terminal smaller than 80 x 25, written as a stream): the
// characters are echoed as they are typed and the line is edited at its end
// only (Backspace, Ctrl-U and recall erase with BS blank BS); no cursor keys.
// Outcomes: kRead; kEnded for Ctrl-D on an empty line or the end of the
// keyboard input (the line is then dropped).
#ifndef VELTO_CONSOLE_LINE_EDITOR_H_
#define VELTO_CONSOLE_LINE_EDITOR_H_

#include <string>

#include "platform/env.h"

namespace velto {

constexpr int kHistoryLines = 20;

LineStatus EditLine(std::string* line, int len, bool drawn);
// Forgets the lines of the run (a fresh console).
void LineEditorReset();

}  // namespace velto

#endif  // VELTO_CONSOLE_LINE_EDITOR_H_
