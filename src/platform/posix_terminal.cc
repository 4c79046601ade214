// Placeholder: the console is always the stream face. Replaced by the real
// terminal handling.
#include "platform/posix_env.h"

namespace velto {

ConsoleKind PosixEnv::Console() { return ConsoleKind{}; }
int PosixEnv::ReadKeyByte(int) { return -1; }

}  // namespace velto
