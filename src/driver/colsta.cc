#include "driver/colsta.h"

#include <cmath>

#include "format/format.h"
#include "console/printer.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "engine/limits.h"
#include "engine/precision.h"

namespace velto {

using engine::AddProduct;
using engine::Round;
using engine::Widen;

namespace {

constexpr float kStartMin = 1.0E+30f;
constexpr float kStartMax = -1.0E+30f;

}  // namespace

void COLSTA() {
  for (int j = 1; j <= G.NCOLS; ++j) {
    float lo = kStartMin;
    float hi = kStartMax;
    for (int i = 1; i <= G.NPTS; ++i) {
      const float x = G.DATTAB(j, i);
      if (x < lo) lo = x;
      if (x > hi) hi = x;
    }
    G.COLMIN(j) = lo;
    G.COLMAX(j) = hi;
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
  const double n = G.NPTS;
  for (int j = 1; j <= G.NCOLS; ++j) {
    float s = 0.0f;
    float q = 0.0f;
    for (int i = 1; i <= G.NPTS; ++i) {
      const float x = G.DATTAB(j, i);
      s = Round(Widen(s) + Widen(x));
      q = AddProduct(q, x, x);
    }
    const float a = Round(Widen(s) / n);
    // Rounding can make the estimate of a nearly constant column negative.
    const double var = (Widen(q) - n * Widen(a) * Widen(a)) / (n - 1.0);
    const float sd = var > 0.0 ? Round(std::sqrt(var)) : 0.0f;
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
