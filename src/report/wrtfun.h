// WRTFUN: the fit written as a FORTRAN 77 function subprogram.
#ifndef VELTO_REPORT_WRTFUN_H_
#define VELTO_REPORT_WRTFUN_H_

namespace velto {

void WRTFUN();

}  // namespace velto

#endif  // VELTO_REPORT_WRTFUN_H_
