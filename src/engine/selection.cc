// SPDX-License-Identifier: MIT
#include "engine/selection.h"

namespace velto::engine {

// The bitset starts empty and the loop at 1, so bit 0 stays clear.
Candidates SuitableFunctions(float xmin, float xmax) {
  Candidates c;
  for (int f = 1; f <= kFunctions; ++f) c[static_cast<size_t>(f)] = SUIT(xmin, xmax, f);
  return c;
}

// Only clears bits, so a function already ruled out stays out; function 1 is in neither cleared
// range.
Candidates TrigChoice(Candidates c, bool trig) {
  const int first = trig ? 2 : kSine;
  const int last = trig ? kSine - 1 : kFunctions;
  for (int f = first; f <= last; ++f) c[static_cast<size_t>(f)] = false;
  return c;
}

}  // namespace velto::engine
