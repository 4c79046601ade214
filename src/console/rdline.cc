#include "console/rdline.h"

#include <string>

#include "console/face.h"
#include "console/screen.h"

namespace velto {

namespace {
// Bytes of a stream line read before its control characters are dropped.
constexpr size_t kRawLineMax = 4096;
}  // namespace

LineStatus RDLINE(char* text, int len) {
  if (ConsoleInputEnded()) return LineStatus::kEnded;
  std::string line;
  LineStatus st;
  if (ConsoleRawKeys()) {
    st = TerminalReadLine(&line, len);
  } else {
    // All of the line is read: control characters dropped from it leave
    // room for the characters after them.
    st = ENV().ReadInputLine(&line, kRawLineMax);
    if (st == LineStatus::kRead) {
      CleanTypedLine(&line);
      if (static_cast<int>(line.size()) > len) line.resize(static_cast<size_t>(len > 0 ? len : 0));
      TTYOUT(line);
      TTYOUT("\r\n");
    }
  }
  if (st == LineStatus::kEnded) MarkConsoleInputEnded();
  if (st != LineStatus::kRead) return st;
  int i = 0;
  for (; i < len && i < static_cast<int>(line.size()); ++i) text[i] = line[i];
  for (; i < len; ++i) text[i] = ' ';
  return LineStatus::kRead;
}

void CleanTypedLine(std::string* line) {
  size_t kept = 0;
  for (char ch : *line) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b == '\t')
      (*line)[kept++] = ' ';
    else if (b >= 32 && b != 127)
      (*line)[kept++] = ch;
  }
  line->resize(kept);
}

}  // namespace velto
