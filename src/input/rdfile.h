// SPDX-License-Identifier: MIT
// RDFILE: the data table from a text file, one point a line; lines that do
// not scan (headings, remarks, blank lines) are passed over.
//
// Asks the file name and the number of columns, then reads the file with
// the line reader (input/txfile.h) until it ends, or a 501st point is
// offered, or a read error stops it. Writes NCOLS, NPTS (3..500), DATTAB,
// SCNVAL, INPLIN, OUTLIN, IERR; or sets QUIT: the name or the column count
// not given, the file not opened, fewer than 3 points found. Shows the count
// line "lines read  data points found" and, while PRCOPY, prints it with the
// file name as typed. A read error keeps the points found so far and is told
// on the screen ("file could not be read to its end") and at the end of the
// printed line ("not read to end"). The file is closed on every path.
#ifndef VELTO_INPUT_RDFILE_H_
#define VELTO_INPUT_RDFILE_H_

namespace velto {

void RDFILE();

}  // namespace velto

#endif  // VELTO_INPUT_RDFILE_H_
