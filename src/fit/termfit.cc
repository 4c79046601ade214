// Placeholder: replaced by the real routine.
#include "fit/termfit.h"

namespace velto {

void FITMOD() {}

}  // namespace velto
