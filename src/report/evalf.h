// EVALF: the fitted formula evaluated for typed values until an empty line; QUIT at the end of the console input.
#ifndef VELTO_REPORT_EVALF_H_
#define VELTO_REPORT_EVALF_H_

namespace velto {

void EVALF();

}  // namespace velto

#endif  // VELTO_REPORT_EVALF_H_
