// SPDX-License-Identifier: MIT
#include "console/rdline.h"

#include <string>

#include "console/face.h"
#include "console/line_editor.h"
#include "console/terminal_keys.h"
#include "engine/line_text.h"

namespace velto {

namespace {

// Shared by RDLINE and ReadDataLine, which differ only in keep_paste; *pasted stays false unless a
// line was read.
LineStatus ReadInto(char* text, int len, bool keep_paste, bool* pasted) {
  *pasted = false;
  if (ConsoleInputEnded()) return LineStatus::kEnded;
  std::string line;
  const LineStatus st = CurrentFace().ReadLine(&line, len);
  if (st == LineStatus::kEnded) MarkConsoleInputEnded();
  // Returning ahead of the copy loops is what keeps text untouched when no line was read.
  if (st != LineStatus::kRead) return st;
  *pasted = LastLinePasted();
  if (*pasted && !keep_paste) TerminalKeys().DropPaste();
  int i = 0;
  // With len 5, the line "abc" fills text with "abc" and two blanks; no terminating zero is
  // written.
  for (; i < len && i < static_cast<int>(line.size()); ++i) text[i] = line[static_cast<size_t>(i)];
  for (; i < len; ++i) text[i] = ' ';
  return LineStatus::kRead;
}

}  // namespace

LineStatus RDLINE(char* text, int len) {
  // ReadInto writes through this pointer on every path, so it may not be null.
  bool pasted;
  return ReadInto(text, len, false, &pasted);
}

LineStatus ReadDataLine(char* text, int len, bool* pasted) {
  return ReadInto(text, len, true, pasted);
}

void DropRestOfPaste() { TerminalKeys().DropPaste(); }

void CleanTypedLine(std::string* line) { engine::CleanLine(*line, engine::kTypedBytes, line); }

}  // namespace velto
