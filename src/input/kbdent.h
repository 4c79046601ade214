// KBDENT: the data table typed at the keyboard, one point a line, until a
// blank line, a line that does not scan, the end of the console input or a
// 501st point.
//
// Writes NCOLS, NPTS (3..500), DATTAB, SCNVAL, INPLIN, OUTLIN, IERR; or sets
// QUIT: the column count not given, fewer than 3 points. A failed read of a
// data line discards the points typed and begins the entry again; the end
// of the console input ends the entry as a blank line does. Screen only.
//
// ASKCOL: the question "enter number of columns of data (2 to 9)", asked
// again after a refused count; shared with the file reader. true: NCOLS is
// set (2..9); false: the answer could not be read, was blank or was not a
// number (the caller sets QUIT). Writes INPLIN, SCNVAL, IERR, OUTLIN.
//
// ADDPNT: takes SCNVAL(1..NCOLS) as the next point of DATTAB; when 500
// points are held already it shows "maximum number of points reached 500"
// instead and returns false (the entry ends). Shared with the file reader.
#ifndef VELTO_INPUT_KBDENT_H_
#define VELTO_INPUT_KBDENT_H_

namespace velto {

void KBDENT();
bool ASKCOL();
bool ADDPNT();

}  // namespace velto

#endif  // VELTO_INPUT_KBDENT_H_
