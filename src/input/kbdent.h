// SPDX-License-Identifier: MIT
// KBDENT: the data table typed at the keyboard, one point a line, until a
// blank line, a line that does not scan, the end of the console input or a
// 501st point.
//
// Writes NCOLS, NPTS (3..500), DATTAB, SCNVAL, INPLIN, OUTLIN, IERR; or sets
// QUIT: the column count not given, fewer than 3 points. A failed read of a
// data line discards the points typed and begins the entry again; the end
// of the console input ends the entry as a blank line does. Screen only.
#ifndef VELTO_INPUT_KBDENT_H_
#define VELTO_INPUT_KBDENT_H_

namespace velto {

void KBDENT();

}  // namespace velto

#endif  // VELTO_INPUT_KBDENT_H_
