// SPDX-License-Identifier: MIT
// Single-key input and the question protocol.
//
// GETKEY waits for one key (the face's, Face::ReadKey), upper-cases 'a'..'z',
// maps a key without a character code to 128 + its scan code (F1 gives 187)
// and a sequence that is no PC key (F11, Ctrl-Up) to 0, stores it and echoes
// it at the cursor by teletype output (in a UTF-8 locale a character typed
// as several bytes is one key: its first byte is stored, and it is echoed as
// the one character it is). It returns false, storing nothing and
// echoing nothing, when the console input has ended (for good: every later
// call returns false too). On a pipe or a file: the first character of the
// next line of standard input; an empty line is Enter (13). On a terminal:
// a key typed (not pasted); Ctrl-D is Enter.
//
// AskKey asks one question: shows the prompt (ending in '_'), reads a key into
// ANSKEY; an accepted key is returned (no line end is shown: the caller shows
// "<" as its step says); any other key rings the bell, clears the row and
// asks again, without limit. It returns 0 when the console input has ended.
#ifndef VELTO_CONSOLE_KEYS_H_
#define VELTO_CONSOLE_KEYS_H_

#include <string_view>

namespace velto {

constexpr char kEnter = 13;

bool GETKEY(char* key);
char AskKey(std::string_view prompt, std::string_view accepted);

}  // namespace velto

#endif  // VELTO_CONSOLE_KEYS_H_
