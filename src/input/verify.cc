// Placeholder: replaced by the real routine.
#include "input/verify.h"

namespace velto {

void VERIFY() {}

}  // namespace velto
