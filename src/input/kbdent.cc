#include "input/kbdent.h"

#include <cstdint>

#include "format/format.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "input/data_entry.h"
#include "input/scanum.h"
#include "engine/limits.h"
#include "state/shared_state.h"

namespace velto {

void KBDENT() {
  if (!AskColumnCount()) {
    G.QUIT = true;
    return;
  }
  bool restart = true;
  while (restart) {
    restart = false;
    G.NPTS = 0;
    SCRTXT("<");
    SCRTXT("enter data (blank to quit)<");
    for (;;) {
      SCRTXT("=_");
      const LineStatus st = RDLINE(G.INPLIN);
      if (st == LineStatus::kEnded) {  // as a blank line: the points stay
        SCRTXT("<");
        break;
      }
      if (st == LineStatus::kFailed) {
        restart = true;
        break;
      }
      if (LASTNB(G.INPLIN.data(), kInputLen) == 0) break;
      int16_t npos;
      SCANUM(G.INPLIN.data(), kInputLen, &npos, G.SCNVAL.data(), G.NCOLS, &G.IERR);
      if (G.IERR != 0) break;
      if (!AddPoint()) break;
    }
  }
  Fmt().T("data points entered").I(4, G.NPTS).T("<").Out();
  SCRTXT(G.OUTLIN);
  if (G.NPTS < kMinPoints) {
    SCRTXT("too few points to correlate<");
    G.QUIT = true;
  }
}

}  // namespace velto
