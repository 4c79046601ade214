// SPDX-License-Identifier: MIT
// Term fitting: the least-squares fit of the terms in TERMS to the dependent
// column, its coefficient table and its fit figures. The arithmetic is the
// engine's (engine/fit.h); these routines give it the program-wide arrays.
//
// FITMOD, the fitting step of the main flow: when AUTO is set, SELTRM first
// chooses the terms; then every DESIGN column is computed afresh, the normal
// equations are solved and the coefficient table and fit figures are shown
// (SHOWLN), then "<" (screen only). Reads NPTS, DATTAB, ICOL(1), AUTO and
// TERMS; writes DESIGN, AMAT, BVEC, SOLWK, COEF, RESID, IERR, OUTLIN (and
// through SELTRM NTERM, TCOL, TFUN). IERR 0: TERMS, DESIGN and RESID hold
// the fit; nonzero: no fit could be made (1 no terms, 2 singular, 3 the
// automatic choice found no first term, 4 the normal equations passed the
// single-precision range), only "<" after what SELTRM showed. When the
// console input ends inside SELTRM, QUIT is set and FITMOD returns at once.
//
// DESCOL(k): DESIGN(k, 1..NPTS) from TCOL(k) and TFUN(k); exactly 1.0 for
// function 1, whatever TCOL(k) holds.
// NRMFIT: the normal equations of terms 1..NTERM in AMAT (leading dimension
// NTERM) and BVEC, solved by SIMEQ into COEF; IERR as SIMEQ leaves it, or
// 4, COEF unchanged or of no use, when a sum or a coefficient is infinite or
// not a number (beyond the single-precision range): such a solution is no
// fit.
// FITSTA: RESID(1..NPTS) from DESIGN and COEF, and the fit figures.
#ifndef VELTO_FIT_TERMFIT_H_
#define VELTO_FIT_TERMFIT_H_

#include "engine/fit.h"
#include "engine/view.h"

namespace velto {

// The fit figures, single precision: S the residual (sum of squared
// residuals), T the sum of squared dependent values, C the compactness,
// F the F-value (0.0 when S is at most kExactFit).
using Figures = engine::Figures<float>;

using engine::kExactFit;

void FITMOD();
void DESCOL(int k);
void NRMFIT();
Figures FITSTA();

// The program-wide arrays as the engine sees them: DESIGN (term k - 1, point
// i - 1) and column c of DATTAB.
engine::Matrix<float> DesignView();
engine::Column<float> DataColumn(int c);

}  // namespace velto

#endif  // VELTO_FIT_TERMFIT_H_
