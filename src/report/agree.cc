// Placeholder: replaced by the real routine.
#include "report/agree.h"

namespace velto {

void AGREE() {}

}  // namespace velto
