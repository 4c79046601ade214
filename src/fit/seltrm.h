// SPDX-License-Identifier: MIT
// Automatic term selection: the dialog around the engine's forward steps
// (engine/selection.h).
//
// SELTRM asks for the term limit (1 to MAXTRM, typed on a line) and, for
// each independent variable whose range suits "SIN(X)", whether to try only
// the trig functions (Y) or only the others (N); then the engine adds one
// term per step: every suitable function of every variable is scored
// against the current residual, the best becomes the next term, all terms
// are refitted and a row of the term table is shown (SHOWLN). A step stays
// when the fit succeeded, the residual fell, the compactness is below 10.0
// and the F-value above 100.0; the selection goes on while steps stay, the
// residual is above 1.0E-18 and the limit is not reached. The terms end
// sorted by column, the intercept (column 0) first.
// Reads NPTS, DATTAB, ICOL, NIND, COLMIN, COLMAX, MAXTRM; writes NTERM,
// TCOL, TFUN, DESIGN, COEF, RESID, IERR, OUTLIN, INPLIN, SCNVAL, ANSKEY.
// Returns true on success: NTERM >= 1 and TCOL, TFUN hold the terms (IERR
// may still hold a rejected last step's status; the final fit replaces it).
// Returns false on failure: IERR 2 or 4 (as NRMFIT sets it), the first
// step's normal equations could not be solved; IERR 3, no candidate scored
// above 0.0 in the first step (no row shown); or QUIT set, the console input
// ended at a question.
// SHSORT, the sort of the final list, is the engine's (engine/shsort.h), and
// the engine's selection sorts with it.
#ifndef VELTO_FIT_SELTRM_H_
#define VELTO_FIT_SELTRM_H_

#include "engine/selection.h"

namespace velto {

bool SELTRM();
// SUITAB, which SELTRM builds afresh at every call, as at program start.
void ResetSuitab();

}  // namespace velto

#endif  // VELTO_FIT_SELTRM_H_
