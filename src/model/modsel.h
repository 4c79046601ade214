// SPDX-License-Identifier: MIT
// The model dialog and its two helpers.
//
// MODSEL asks for the dependent column, the independent columns and whether
// the functions are chosen automatically (A) or by hand (M), and in the
// manual case for the functions of each variable. It reads NCOLS, NPTS,
// COLMIN, COLMAX and writes all of MODEL (ICOL, NIND, MAXTRM, AUTO); for a
// manual choice also NTERM, TCOL, TFUN. It sets QUIT when the user gives up
// (an empty or unreadable dependent-column line) or the console input ends
// at any question; it never clears QUIT. Columns left in ICOL are 1..NCOLS
// (0 past the list), function numbers in TFUN 1..60, NTERM at most MAXTRM.
// Uses INPLIN, SCNVAL, IERR, OUTLIN, ANSKEY as scratch. Screen only.
//
// FMENU shows the 60 functions in five columns of twelve rows.
// ISORT sorts a(0..n-1) ascending by a Shell sort with gaps n/2, n/4, ... 1;
// n below 2 leaves a unchanged.
#ifndef VELTO_MODEL_MODSEL_H_
#define VELTO_MODEL_MODSEL_H_

#include <cstdint>

namespace velto {

void MODSEL();
void FMENU();
void ISORT(int16_t* a, int16_t n);

}  // namespace velto

#endif  // VELTO_MODEL_MODSEL_H_
