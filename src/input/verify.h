// SPDX-License-Identifier: MIT
// VERIFY: review of the data table a column at a time, with corrections of
// single values.
//
// Asks a column, lists its values numbered by point, and on Y takes lines
// "point number, new value" until a blank line or a line that does not
// scan; a blank line at the column question ends the review, and so does
// the end of the console input. Writes DATTAB values only (and INPLIN,
// SCNVAL, OUTLIN, ANSKEY on the way); NPTS, NCOLS and IERR stay as they
// are. Column and point numbers out of range are refused however large.
// Screen only.
#ifndef VELTO_INPUT_VERIFY_H_
#define VELTO_INPUT_VERIFY_H_

namespace velto {

void VERIFY();

}  // namespace velto

#endif  // VELTO_INPUT_VERIFY_H_
