// SPDX-License-Identifier: MIT
#include "driver/reset.h"

#include "console/cmdline.h"
#include "console/face.h"
#include "console/printer.h"
#include "fit/seltrm.h"
#include "input/txfile.h"
#include "state/shared_state.h"

namespace velto {

void ResetProgram() {
  // Clears QUIT too: Flow returns on it, so one left true would end the next run after its data
  // entry.
  ResetSharedState();
  PrinterReset();
  SetCommandTail("");
  ConsoleReset();
  ResetTxFile();
  ResetSuitab();
}

}  // namespace velto
