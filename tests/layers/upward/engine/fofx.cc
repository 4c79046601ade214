// SPDX-License-Identifier: MIT
// The engine keeps no program-wide state.
#include "state/shared_state.h"
