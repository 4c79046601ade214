// Placeholder: no print spooler. Replaced by the real one.
#include "platform/posix_env.h"

namespace velto {

bool PosixEnv::PrinterStart() { return false; }
bool PosixEnv::PrinterWrite(const char*, size_t) { return false; }
bool PosixEnv::PrinterFinish() { return false; }

}  // namespace velto
