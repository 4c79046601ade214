// Placeholder: replaced by the real routine.
#include "report/wrtfun.h"

namespace velto {

void WRTFUN() {}

}  // namespace velto
