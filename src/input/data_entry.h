// SPDX-License-Identifier: MIT
// The two steps of data entry that the keyboard entry (KBDENT) and the file
// reader (RDFILE) share.
//
// AskColumnCount: the question "enter number of columns of data (2 to 9)",
// asked again after a refused count. true: NCOLS is set (2..9); false: the
// answer could not be read, was blank or was not a number (the caller sets
// QUIT). Writes INPLIN, SCNVAL, IERR, OUTLIN.
//
// AddPoint: takes SCNVAL(1..NCOLS) as the next point of DATTAB; when 500
// points are held already it shows "maximum number of points reached 500"
// instead and returns false (the entry ends).
#ifndef VELTO_INPUT_DATA_ENTRY_H_
#define VELTO_INPUT_DATA_ENTRY_H_

namespace velto {

bool AskColumnCount();
bool AddPoint();

}  // namespace velto

#endif  // VELTO_INPUT_DATA_ENTRY_H_
