// SPDX-License-Identifier: MIT
// A dialog uses the console (allowed), not another dialog.
#include "console/screen.h"
#include "report/agree.h"
