// SPDX-License-Identifier: MIT
#include "report/agree.h"

#include <cmath>

#include "format/format.h"
#include "console/printer.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "engine/agreement.h"
#include "engine/formula.h"
#include "engine/precision.h"

namespace velto {

using engine::Round;
using engine::Widen;

namespace {

// The formatter leaves the line in OUTLIN, where SHOWLN then takes it; the '<' in tail ends the
// text.
void ShowSummary(const char* label, float value, const char* tail) {
  Fmt().X(14).T(label).PG(13, 5, value).T(tail).Out();
  SHOWLN(G.OUTLIN);
}

}  // namespace

void AGREE() {
  SHOWLN("<");
  SHOWLN("  I     data          fit        error<");

  const int dep = G.ICOL(1);
  engine::AgreementSums<float, double> sums;
  for (int i = 1; i <= G.NPTS; ++i) {
    const float y = G.DATTAB(dep, i);
    // SingleSum numbers the terms from 0, COEF and DESIGN from 1: its k = 0 reads COEF(1) and
    // DESIGN(1, i).
    const float f = engine::SingleSum(
        G.NTERM, [](int k) { return G.COEF(k + 1); }, [i](int k) { return G.DESIGN(k + 1, i); });
    // The difference is taken in the wider type and rounded once to single; this rounded e is both
    // listed and summed.
    const float e = Round(Widen(f) - Widen(y));
    sums.Add(y, e);
    Fmt().I(3, i).PG(13, 5, y).PG(13, 5, f).PG(13, 5, e).T("<").Out();
    SHOWLN(G.OUTLIN);
  }

  ShowSummary("average error =", sums.Average(G.NPTS), "<");
  ShowSummary("maximum error =", sums.largest, "<");
  ShowSummary("relative error=", sums.Relative(), "%<");
  SCRTXT("<");
}

}  // namespace velto
