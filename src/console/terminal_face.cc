// Placeholder terminal face: draws nothing of its own yet and reads through
// the stream face's line input. Replaced by the real terminal face.
#include "console/face.h"

namespace velto {

Face* MakeTerminalFace() {
  static StreamFace f;
  return &f;
}
void TerminalRestore() {}
int TerminalReadKey() { return -1; }
LineStatus TerminalReadLine(std::string*, int) { return LineStatus::kEnded; }

}  // namespace velto
