// SPDX-License-Identifier: MIT
// A folder in no layer.
#include "engine/fofx.h"
