#include "report/agree.h"

#include <cmath>

#include "format/format.h"
#include "console/printer.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "engine/precision.h"

namespace velto {

using engine::AddProduct;
using engine::Round;
using engine::Widen;

namespace {

void ShowSummary(const char* label, float value, const char* tail) {
  Fmt().X(14).T(label).PG(13, 5, value).T(tail).Out();
  SHOWLN(G.OUTLIN);
}

}  // namespace

void AGREE() {
  SHOWLN("<");
  SHOWLN("  I     data          fit        error<");

  const int dep = G.ICOL(1);
  float sum_abs = 0.0f;
  float sum_data = 0.0f;
  float sum_err = 0.0f;
  float largest = 0.0f;
  for (int i = 1; i <= G.NPTS; ++i) {
    const float y = G.DATTAB(dep, i);
    float f = 0.0f;
    for (int k = 1; k <= G.NTERM; ++k)
      f = AddProduct(f, G.DESIGN(k, i), G.COEF(k));
    const float e = Round(Widen(f) - Widen(y));
    if (std::fabs(e) > std::fabs(largest)) largest = e;
    sum_abs = Round(Widen(sum_abs) + Widen(std::fabs(e)));
    sum_data = AddProduct(sum_data, y, y);
    sum_err = AddProduct(sum_err, e, e);
    Fmt().I(3, i).PG(13, 5, y).PG(13, 5, f).PG(13, 5, e).T("<").Out();
    SHOWLN(G.OUTLIN);
  }

  const float average = Round(Widen(sum_abs) / G.NPTS);
  // Formed in double from the two sums and rounded once.
  const float relative = Round(100.0 * std::sqrt(Widen(sum_err) / Widen(sum_data)));
  ShowSummary("average error =", average, "<");
  ShowSummary("maximum error =", largest, "<");
  ShowSummary("relative error=", relative, "%<");
  SCRTXT("<");
}

}  // namespace velto
