// SPDX-License-Identifier: MIT
// The keys of a terminal, for the faces that read them one at a time.
//
// TerminalKeys is the one decoder of the keyboard's bytes (GETKEY and the
// line editors). TerminalQuestionKey waits for the key that answers a
// question, as Face::ReadKey gives it: what a paste brings is passed over (a
// question is answered by a key typed); Ctrl-D is Enter (13); a function or
// cursor key is 128 + its PC scan code; any other sequence is 0; a
// character typed as several bytes is kUtf8Key | its code point. A resume
// or a resize while it waits lets the console lay out its screen afresh.
// It returns -1 when the keyboard input has ended (the terminal hung up).
#ifndef VELTO_CONSOLE_TERMINAL_KEYS_H_
#define VELTO_CONSOLE_TERMINAL_KEYS_H_

#include "console/key_decoder.h"

namespace velto {

constexpr int kCtrlD = 4;
constexpr int kCtrlU = 21;

KeyDecoder& TerminalKeys();
int TerminalQuestionKey();

}  // namespace velto

#endif  // VELTO_CONSOLE_TERMINAL_KEYS_H_
