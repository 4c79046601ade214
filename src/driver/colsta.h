// COLSTA: column checks and statistics. Sets COLMIN, COLMAX and shows the statistics table, or shows one refusal and sets QUIT.
#ifndef VELTO_DRIVER_COLSTA_H_
#define VELTO_DRIVER_COLSTA_H_

namespace velto {

void COLSTA();

}  // namespace velto

#endif  // VELTO_DRIVER_COLSTA_H_
