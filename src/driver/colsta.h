// SPDX-License-Identifier: MIT
// COLSTA: the column checks and the statistics table.
//
// Reads NPTS, NCOLS, DATTAB. Sets COLMIN and COLMAX of every column and
// shows the table "col minimum maximum average std. dev." with SHOWLN
// (screen, and the printed copy while PRCOPY). Refuses the data, with one
// message on the screen and QUIT set, at the first column that holds one
// value throughout ("is invariant") or a value of magnitude 2.0E+9 or more
// ("is too large"); no statistics are shown then. Writes OUTLIN. Data of
// fewer than 2 points never reach the table: they fail the checks.
#ifndef VELTO_DRIVER_COLSTA_H_
#define VELTO_DRIVER_COLSTA_H_

namespace velto {

void COLSTA();

}  // namespace velto

#endif  // VELTO_DRIVER_COLSTA_H_
