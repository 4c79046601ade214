// SPDX-License-Identifier: MIT
// An upward include: the console may not use a dialog.
#include "console/face.h"
#include "fit/seltrm.h"
