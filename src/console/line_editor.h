// SPDX-License-Identifier: MIT
// The line editors of the terminal faces: one line typed at the keyboard.
//
// Both read keys (TerminalKeys) until a line end and leave the line, at most
// len bytes (len above kInputLen counts as kInputLen), in *line; the cursor
// then stands at column 0 of the row after the line, scrolling at the
// bottom, as if the line had been echoed by teletype output. Keys:
//   printable characters (bytes 32..126, 128..255) go in at the cursor, a
//   tab as a blank; the bell when the line is full. In a UTF-8 locale a
//   character typed as several bytes is one key and one cell: its bytes go
//   in whole (the bell when they do not fit), and the cursor keys,
//   Backspace and Del move over it or take it whole;
//   Backspace (8 or 127) deletes before the cursor; Ctrl-U erases the line;
//   Up and Down recall the earlier lines of the run (the last kHistoryLines
//   lines with characters), Down past the newest gives back the line being
//   typed;
//   Enter (CR, or LF), and Ctrl-D on an empty line, end the line;
//   any other control character is dropped; any other key rings the bell.
// Inside a bracketed paste a line end ends the line only when the line holds
// more than blanks (so a pasted empty line, or the second half of a CR LF
// that came as CR CR, answers nothing), and Backspace, Ctrl-U and Ctrl-D are
// dropped like the other control characters.
//
// EditLine, for the narrow and the drawn face, also takes Left, Right, Home,
// End, and Del and Ctrl-D (on a line with characters) deleting at the
// cursor. It keeps the line in the screen model's cells as the echo would
// put them and has the face show it (Face::ShowEdit), so that a change of
// face in the middle of a line loses nothing.
// PlainEditLine, for a terminal that takes no control sequences, echoes the
// characters as they are typed and edits at the line's end only (Backspace,
// Ctrl-U and recall erase with BS blank BS).
// Outcomes: kRead; kEnded when the keyboard input ended (the line is then
// dropped).
#ifndef VELTO_CONSOLE_LINE_EDITOR_H_
#define VELTO_CONSOLE_LINE_EDITOR_H_

#include <string>

#include "platform/env.h"

namespace velto {

constexpr int kHistoryLines = 20;

LineStatus EditLine(std::string* line, int len);
LineStatus PlainEditLine(std::string* line, int len);
// The line the last EditLine or PlainEditLine returned came from a paste:
// it holds pasted characters (and was not erased since), or a pasted line
// end ended it. False before any line.
bool LastLinePasted();
// Forgets the lines of the run (a fresh console).
void LineEditorReset();

}  // namespace velto

#endif  // VELTO_CONSOLE_LINE_EDITOR_H_
