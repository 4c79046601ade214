// SPDX-License-Identifier: MIT
// The command line and the machine probe.
//
// The command tail is the text after the program's name: one blank, then the
// arguments joined by blanks. CMDWRD gives word n (from 1) of it, at most 12
// characters, blank-padded to 12; 12 blanks when there is none. A blank or a
// comma separates words, each on its own: two in a row enclose an empty word.
// COPROC answers whether floating point is done in hardware: true here.
#ifndef VELTO_CONSOLE_CMDLINE_H_
#define VELTO_CONSOLE_CMDLINE_H_

#include <string>
#include <string_view>

namespace velto {

// Records the command tail from main's arguments (argv[1..argc-1]).
void SetCommandTail(int argc, const char* const* argv);
void SetCommandTail(std::string_view tail);  // tests: the tail as it stands

void CMDWRD(char word[12], int n);
bool COPROC(int unused);

}  // namespace velto

#endif  // VELTO_CONSOLE_CMDLINE_H_
