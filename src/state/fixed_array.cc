// SPDX-License-Identifier: MIT
#include "state/fixed_array.h"

#include <cstdio>
#include <cstdlib>

namespace velto {

void BoundsFailure(const char* what, long index, long limit) {
  std::fprintf(stderr, "velto: index %ld outside 1..%ld in %s\n", index, limit,
               what);
  // Ending here keeps the [[noreturn]] promise: the caller never goes on to use the bad index.
  std::abort();
}

}  // namespace velto
