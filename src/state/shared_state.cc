// SPDX-License-Identifier: MIT
#include "state/shared_state.h"

#include <cstring>

namespace velto {

SharedState G{};

void ResetSharedState() { std::memset(&G, 0, sizeof G); }

}  // namespace velto
