/*
 * Defines the one G and clears it bytewise, zero bytes being its start state; a bad index aborts
 * the process.
 */
#include "driver/shared_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velto {

SharedState G{};

void ResetSharedState() { std::memset(&G, 0, sizeof G); }

void BoundsFailure(const char* what, long index, long limit) {
  std::fprintf(stderr, "velto: index %ld outside 1..%ld in %s\n", index, limit,
               what);
  std::abort();
}

}  // namespace velto
