// Placeholder: replaced by the real routine.
#include "report/evalf.h"

namespace velto {

void EVALF() {}

}  // namespace velto
