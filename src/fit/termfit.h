// FITMOD: the fitting step. IERR 0: TERMS, DESIGN and RESID hold the fit; nonzero: no fit could be made.
#ifndef VELTO_FIT_TERMFIT_H_
#define VELTO_FIT_TERMFIT_H_

namespace velto {

void FITMOD();

}  // namespace velto

#endif  // VELTO_FIT_TERMFIT_H_
