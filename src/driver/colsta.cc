// Placeholder: replaced by the real routine.
#include "driver/colsta.h"

namespace velto {

void COLSTA() {}

}  // namespace velto
