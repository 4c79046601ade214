// SPDX-License-Identifier: MIT
// Everything the interactive program keeps with static storage, and the one
// call that puts all of it back to its state at program start, for a run
// after a run in one process (the scripted tests, the fuzz target, the
// benchmarks). A run of the program itself starts from that state and
// needs no reset.
//
//   G                    state/shared_state.h   every item zero, false, empty
//   the printed copy     console/printer.h      the print spooler, buffers
//                                               empty, no spool file open
//   the command tail     console/cmdline.h      empty
//   the console          console/face.h         the screen model blank, the
//                                               stream face, console kind and
//                                               flags cleared, key decoder
//                                               idle, line history empty
//   TXFILE               input/txfile.h         no file open
//   SUITAB               fit/seltrm.h           empty
//
// Not put back: the Env in use (the caller installs its own, SetEnv), the
// terminal's mode saved at start and the fatal-signal hook (the platform's,
// for the life of the process), and the catalogue's consistency stop, which
// ConsoleStart sets. After ResetProgram a run sets its command tail, then
// calls ConsoleStart.
#ifndef VELTO_DRIVER_RESET_H_
#define VELTO_DRIVER_RESET_H_

namespace velto {

void ResetProgram();

}  // namespace velto

#endif  // VELTO_DRIVER_RESET_H_
