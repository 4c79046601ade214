// SPDX-License-Identifier: MIT
#include "console/cmdline.h"

namespace velto {

namespace {
std::string command_tail;  // the blank after the program's name, then the words
}  // namespace

void SetCommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail.push_back(' ');
    tail.append(argv[i]);
  }
  command_tail = tail;
}

void SetCommandTail(std::string_view tail) { command_tail = std::string(tail); }

void CMDWRD(char word[12], int n) {
  for (int i = 0; i < 12; ++i) word[i] = ' ';
  int current = 1;  // the number of the word in progress
  int used = 0;     // characters of it put into word
  // The first character is the blank that separated the tail from the name.
  for (size_t p = 1; p < command_tail.size(); ++p) {
    const char c = command_tail[p];
    if (c == '\r') break;
    if (c == ' ' || c == ',') {
      if (current == n) return;
      for (int i = 0; i < 12; ++i) word[i] = ' ';
      ++current;
      used = 0;
      continue;
    }
    if (used < 12) word[used++] = c;
  }
  if (current != n)
    for (int i = 0; i < 12; ++i) word[i] = ' ';
}

bool COPROC(int) { return true; }  // floating point is always in hardware here

}  // namespace velto
