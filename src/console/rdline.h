// SPDX-License-Identifier: MIT
// Console line input.
//
// RDLINE waits for one line typed at the console, ended by Enter, and puts it
// into text(1..len): characters beyond len are dropped, a shorter line is
// padded with blanks, an empty line gives blanks. The line is echoed at the
// cursor and the cursor goes to column 0 of the next row. Outcomes: kRead;
// kEnded when the console input has ended (for good); kFailed when the read
// failed. On kEnded and kFailed the text is left unchanged.
//
// A typed line is taken as the data-file reader takes a line of a file: a
// tab becomes a blank and every other control character (codes below 32,
// and 127) is dropped, so that none reaches a report or the printed copy.
//
// The line comes from the face (Face::ReadLine): on a pipe or a file the next
// line of standard input without its line end; on a terminal a line editor
// (console/line_editor.h). On a terminal a line may come from a paste: RDLINE
// then takes that first line as the answer and drops the rest of the paste,
// so that no pasted line answers a later question. ReadDataLine, for the
// data lines at "=", keeps the rest of the paste for the next lines and
// tells whether the line came from a paste.
#ifndef VELTO_CONSOLE_RDLINE_H_
#define VELTO_CONSOLE_RDLINE_H_

#include <string>

#include "state/shared_state.h"
#include "platform/env.h"

namespace velto {

LineStatus RDLINE(char* text, int len);
LineStatus ReadDataLine(char* text, int len, bool* pasted);
// The rest of a paste that ReadDataLine has been reading is dropped (the
// data entry has ended): none of it answers a later question.
void DropRestOfPaste();

// Tabs to blanks, other control characters out, in place.
void CleanTypedLine(std::string* line);

template <int N>
LineStatus RDLINE(Text<N>& text) {
  return RDLINE(text.data(), N);
}
template <int N>
LineStatus ReadDataLine(Text<N>& text, bool* pasted) {
  return ReadDataLine(text.data(), N, pasted);
}

}  // namespace velto

#endif  // VELTO_CONSOLE_RDLINE_H_
