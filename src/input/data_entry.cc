// SPDX-License-Identifier: MIT
#include "input/data_entry.h"

#include <cstdint>

#include "format/format.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "input/scanum.h"
#include "state/shared_state.h"

namespace velto {

bool AskColumnCount() {
  for (;;) {
    Fmt().T("enter number of columns of data (2 to ").I(1, kMaxCols).T(")_").Out();
    SCRTXT(G.OUTLIN);
    if (RDLINE(G.INPLIN) != LineStatus::kRead) return false;
    if (LASTNB(G.INPLIN.data(), kInputLen) == 0) return false;
    int16_t npos;
    // One value is asked for, so text after the first number is ignored: "3 abc" gives 3.
    SCANUM(G.INPLIN.data(), kInputLen, &npos, G.SCNVAL.data(), 1, &G.IERR);
    if (G.IERR != 0) return false;
    const int16_t n = NearestInt16(G.SCNVAL(1));  // saturates: 1E30 is too many
    if (n < kMinCols) {
      SCRTXT("there must be at least 2 columns<");
    } else if (n > kMaxCols) {
      Fmt().T("too many columns (max=").I(1, kMaxCols).T(")<").Out();
      SCRTXT(G.OUTLIN);
    } else {
      // Set only once in range; a refused answer leaves NCOLS as it was.
      G.NCOLS = n;
      return true;
    }
  }
}

bool AddPoint() {
  // Tested before the increment, so point 500 is still stored and point 501 leaves NPTS at 500.
  if (G.NPTS == kMaxPoints) {
    Fmt().T("maximum number of points reached ").I(3, kMaxPoints).T("<").Out();
    SCRTXT(G.OUTLIN);
    return false;
  }
  ++G.NPTS;
  // Fields missing from a short line are stored as the 0.0 that SCANUM left in SCNVAL.
  for (int j = 1; j <= G.NCOLS; ++j) G.DATTAB(j, G.NPTS) = G.SCNVAL(j);
  return true;
}

}  // namespace velto
