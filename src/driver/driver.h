// SPDX-License-Identifier: MIT
// DRIVER: the main flow of one run, from the banner to the stop.
//
// Start (banner, printed-copy destination and question), data (file or
// keyboard, optional review), column checks and statistics, then the fit
// loop (model, fit, listing, agreement, evaluation) while the user wants
// another fit on the same data; then the closing: a page start when the
// printed copy is on, the spool file closed, "Stop - Program terminated.".
// Every question is asked by the single-key protocol; a blank, Enter or the
// end of the console input at one of the seven questions ends the run.
// Returns the exit status: 0.
#ifndef VELTO_DRIVER_DRIVER_H_
#define VELTO_DRIVER_DRIVER_H_

namespace velto {

int DRIVER();

}  // namespace velto

#endif  // VELTO_DRIVER_DRIVER_H_
