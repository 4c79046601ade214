// Placeholder: replaced by the real routine.
#include "model/modsel.h"

namespace velto {

void MODSEL() {}

}  // namespace velto
