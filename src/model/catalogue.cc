// Placeholder: replaced by the real catalogue.
#include "model/catalogue.h"

namespace velto {

float FOFX(float, int) { return 0.0f; }
bool SUIT(float, float, int) { return false; }
std::string_view FUNNAM(int) { return "1.          "; }

}  // namespace velto
