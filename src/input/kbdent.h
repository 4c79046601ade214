// KBDENT: the data table typed at the keyboard. Fills NCOLS, NPTS, DATTAB (at least 3 points) or sets QUIT.
#ifndef VELTO_INPUT_KBDENT_H_
#define VELTO_INPUT_KBDENT_H_

namespace velto {

void KBDENT();

}  // namespace velto

#endif  // VELTO_INPUT_KBDENT_H_
