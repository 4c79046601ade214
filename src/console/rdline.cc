#include "console/rdline.h"

#include <string>

#include "console/face.h"
#include "console/screen.h"

namespace velto {

LineStatus RDLINE(char* text, int len) {
  if (ConsoleInputEnded()) return LineStatus::kEnded;
  std::string line;
  LineStatus st;
  if (ConsoleRawKeys()) {
    st = TerminalReadLine(&line, len);
  } else {
    st = ENV().ReadInputLine(&line, static_cast<size_t>(len > 0 ? len : 0));
    if (st == LineStatus::kRead) {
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

}  // namespace velto
