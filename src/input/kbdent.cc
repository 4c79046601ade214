// Placeholder: replaced by the real routine.
#include "input/kbdent.h"

namespace velto {

void KBDENT() {}

}  // namespace velto
