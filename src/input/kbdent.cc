#include "input/kbdent.h"

#include <cstdint>

#include "console/format.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "input/scanum.h"

namespace velto {

bool ASKCOL() {
  for (;;) {
    Fmt().T("enter number of columns of data (2 to ").I(1, kMaxCols).T(")_").Out();
    SCRTXT(G.OUTLIN);
    if (RDLINE(G.INPLIN) != LineStatus::kRead) return false;
    if (LASTNB(G.INPLIN.data(), kInputLen) == 0) return false;
    int16_t npos;
    SCANUM(G.INPLIN.data(), kInputLen, &npos, G.SCNVAL.data(), 1, &G.IERR);
    if (G.IERR != 0) return false;
    const int16_t n = NINT16(G.SCNVAL(1));  // saturates: 1E30 is too many
    if (n < kMinCols) {
      SCRTXT("there must be at least 2 columns<");
    } else if (n > kMaxCols) {
      Fmt().T("too many columns (max=").I(1, kMaxCols).T(")<").Out();
      SCRTXT(G.OUTLIN);
    } else {
      G.NCOLS = n;
      return true;
    }
  }
}

void KBDENT() {
  if (!ASKCOL()) {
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
      if (!ADDPNT()) break;
    }
  }
  Fmt().T("data points entered").I(4, G.NPTS).T("<").Out();
  SCRTXT(G.OUTLIN);
  if (G.NPTS < kMinPoints) {
    SCRTXT("too few points to correlate<");
    G.QUIT = true;
  }
}

bool ADDPNT() {
  if (G.NPTS == kMaxPoints) {
    Fmt().T("maximum number of points reached ").I(3, kMaxPoints).T("<").Out();
    SCRTXT(G.OUTLIN);
    return false;
  }
  ++G.NPTS;
  for (int j = 1; j <= G.NCOLS; ++j) G.DATTAB(j, G.NPTS) = G.SCNVAL(j);
  return true;
}

}  // namespace velto
