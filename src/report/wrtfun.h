// SPDX-License-Identifier: MIT
// WRTFUN: the fit written as a FORTRAN 77 function subprogram named after the
// dependent column (X1 for column 1), whose arguments are the independent
// columns that the fitted terms use, in ascending column order ("X1()" for
// the intercept alone). The body sets F to the constant term (0. without
// one), then adds the terms in stored order, assigning the term's variable to
// X each time the variable changes; the catalogue names are FORTRAN
// expressions in X. The lines, fixed form and at most 47 columns, go through
// SHOWLN; a closing empty line is shown on the screen only. The text comes
// from codegen::Fortran77Lines, which the batch program's f77 source shares.
//
// Reads ICOL, NIND, NTERM, TCOL, TFUN and COEF as a successful fit left them;
// writes only OUTLIN and INPLIN (the FUNCTION line is built there). Reports no
// status.
#ifndef VELTO_REPORT_WRTFUN_H_
#define VELTO_REPORT_WRTFUN_H_

namespace velto {

void WRTFUN();

}  // namespace velto

#endif  // VELTO_REPORT_WRTFUN_H_
