// SPDX-License-Identifier: MIT
// AGREE: the agreement listing. For every point the observed value of the
// dependent column, the value of the fitted formula and their difference
// (fit minus data), then the average (mean absolute), maximum (signed, of
// largest magnitude, the earlier point at a tie) and relative error in per
// cent. Every line goes through SHOWLN; a closing empty line is shown on the
// screen only.
//
// Reads NPTS, ICOL(1), DATTAB, NTERM, COEF and DESIGN as a successful fit
// left them; writes only OUTLIN. Reports no status.
#ifndef VELTO_REPORT_AGREE_H_
#define VELTO_REPORT_AGREE_H_

namespace velto {

void AGREE();

}  // namespace velto

#endif  // VELTO_REPORT_AGREE_H_
