// SPDX-License-Identifier: MIT
#include "input/verify.h"

#include <cstdint>

#include "format/format.h"
#include "console/keys.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "input/scanum.h"

namespace velto {

namespace {

enum class Step { kColumn, kEnd };

// Takes changes to column j until a blank line or a line that does not
// scan (kColumn), or the end of the console input (kEnd).
Step Changes(int j) {
  SCRTXT("<");
  SCRTXT("enter RETURN (or ENTER) to quit<");
  for (;;) {
    Fmt().T("enter K,X").I(1, j).T(" _").Out();
    SCRTXT(G.OUTLIN);
    const LineStatus st = RDLINE(G.INPLIN);
    if (st == LineStatus::kEnded) return Step::kEnd;
    if (st == LineStatus::kFailed) return Step::kColumn;
    if (LASTNB(G.INPLIN.data(), kInputLen) == 0) return Step::kColumn;
    int16_t npos, ierr;
    SCANUM(G.INPLIN.data(), kInputLen, &npos, G.SCNVAL.data(), 2, &ierr);
    if (ierr != 0) return Step::kColumn;
    const int16_t k = NearestInt16(G.SCNVAL(1));
    if (k < 1 || k > G.NPTS) {
      // A whole row without a line end: the next text begins on the next row.
      Fmt().T("K is out of range (1 to ").I(3, G.NPTS).T(")").Out();
      SCRTXT(G.OUTLIN);
      continue;
    }
    G.DATTAB(j, k) = G.SCNVAL(2);
  }
}

}  // namespace

void VERIFY() {
  for (;;) {
    SCRTXT("<");
    SCRTXT("verify data... enter desired column _");
    if (RDLINE(G.INPLIN) != LineStatus::kRead) return;
    if (LASTNB(G.INPLIN.data(), kInputLen) == 0) return;
    int16_t npos, ierr;
    SCANUM(G.INPLIN.data(), kInputLen, &npos, G.SCNVAL.data(), 1, &ierr);
    if (ierr != 0) return;
    const int16_t j = NearestInt16(G.SCNVAL(1));
    if (j < 1 || j > G.NCOLS) {
      Fmt().T("column is out of range (1 to ").I(1, G.NCOLS).T(")").Out();
      SCRTXT(G.OUTLIN);
      SCRTXT("if you want to quit, just hit RETURN (or ENTER)<");
      continue;
    }

    SCRTXT("<");
    Fmt().T("  K       X").I(1, j).T("<").Out();
    SCRTXT(G.OUTLIN);
    for (int k = 1; k <= G.NPTS; ++k) {
      Fmt().I(3, k).PG(13, 5, G.DATTAB(j, k)).T("<").Out();
      SCRTXT(G.OUTLIN);
    }
    SCRTXT("<");

    const char key = AskKey("do you want to change any of these?(Y/N)_", "YN");
    if (key == 0) return;  // the console input has ended
    SCRTXT("<");
    if (key == 'Y' && Changes(j) == Step::kEnd) return;
  }
}

}  // namespace velto
