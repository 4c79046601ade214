#include "console/rdline.h"

#include <string>

#include "console/face.h"
#include "engine/line_text.h"

namespace velto {

LineStatus RDLINE(char* text, int len) {
  if (ConsoleInputEnded()) return LineStatus::kEnded;
  std::string line;
  const LineStatus st = CurrentFace().ReadLine(&line, len);
  if (st == LineStatus::kEnded) MarkConsoleInputEnded();
  if (st != LineStatus::kRead) return st;
  int i = 0;
  for (; i < len && i < static_cast<int>(line.size()); ++i) text[i] = line[static_cast<size_t>(i)];
  for (; i < len; ++i) text[i] = ' ';
  return LineStatus::kRead;
}

void CleanTypedLine(std::string* line) { engine::CleanLine(*line, engine::kTypedBytes, line); }

}  // namespace velto
