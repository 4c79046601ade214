// SPDX-License-Identifier: MIT
// EVALF: the fitted formula evaluated for typed values, pass after pass. A
// pass shows "enter Xa,Xb _" naming the independent columns that the terms
// use, reads one line and shows the value of the formula, term by term
// through the catalogue. A term whose function does not suit its column's
// data range widened to the typed value refuses the entry with a message on
// the screen and the prompt comes again. With PRCOPY on, the printed copy
// gets the prompt and the typed values on one line, then the value.
//
// The evaluation ends at an empty line, a line the scanner refuses, a read
// failure, or the end of the console input, which also sets QUIT.
// Reads ICOL, NIND, NTERM, TCOL, TFUN, COEF, COLMIN, COLMAX and PRCOPY;
// writes OUTLIN, INPLIN, SCNVAL, IERR (the scanner's status) and QUIT.
#ifndef VELTO_REPORT_EVALF_H_
#define VELTO_REPORT_EVALF_H_

namespace velto {

void EVALF();

}  // namespace velto

#endif  // VELTO_REPORT_EVALF_H_
