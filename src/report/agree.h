// AGREE: the agreement listing of data against fit, with the average, maximum and relative error.
#ifndef VELTO_REPORT_AGREE_H_
#define VELTO_REPORT_AGREE_H_

namespace velto {

void AGREE();

}  // namespace velto

#endif  // VELTO_REPORT_AGREE_H_
