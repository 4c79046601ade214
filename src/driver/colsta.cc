// SPDX-License-Identifier: MIT
#include "driver/colsta.h"

#include <cmath>

#include "format/format.h"
#include "console/printer.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "engine/column_stats.h"
#include "engine/limits.h"

namespace velto {

namespace {

// The starting extremes are inverted, so with no points lo stays 1.0E+30 and hi -1.0E+30: they
// differ, and the size test then refuses the column.
constexpr float kStartMin = 1.0E+30f;
constexpr float kStartMax = -1.0E+30f;

}  // namespace

void COLSTA() {
  engine::ColumnSums<float, double> sums[kMaxCols + 1];
  for (int j = 1; j <= G.NCOLS; ++j) {
    sums[j] = {kStartMin, kStartMax};
    for (int i = 1; i <= G.NPTS; ++i) sums[j].Add(G.DATTAB(j, i));
    const float lo = sums[j].lo;
    const float hi = sums[j].hi;
    G.COLMIN(j) = lo;
    G.COLMAX(j) = hi;
    // Tested before the size, so a constant column of huge values is reported as invariant; a
    // single point has lo equal to hi and also ends here.
    if (lo == hi) {
      Fmt().T("data column ").I(1, j).T(" is invariant<").Out();
      SCRTXT(G.OUTLIN);
      G.QUIT = true;
      return;
    }
    if (std::fmax(std::fabs(lo), std::fabs(hi)) >= engine::kSingleOverflow) {
      Fmt().T("data column ").I(1, j).T(" is too large (overflow will occur)<").Out();
      SCRTXT(G.OUTLIN);
      G.QUIT = true;
      return;
    }
  }

  SHOWLN("<");
  SHOWLN("col    minimum      maximum      average     std. dev.<");
  // A second loop, so that the table starts only once every column has passed; sums keeps the
  // totals of the first pass.
  for (int j = 1; j <= G.NCOLS; ++j) {
    const float a = sums[j].Mean(G.NPTS);
    const float sd = sums[j].StdDev(G.NPTS);
    Fmt()
        .I(2, j)
        .X(1)
        .PG(13, 5, G.COLMIN(j))
        .PG(13, 5, G.COLMAX(j))
        .PG(13, 5, a)
        .PG(13, 5, sd)
        .T("<")
        .Out();
    SHOWLN(G.OUTLIN);
  }
}

}  // namespace velto
