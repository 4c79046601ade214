// Placeholder: replaced by the real routine.
#include "input/rdfile.h"

namespace velto {

void RDFILE() {}

}  // namespace velto
