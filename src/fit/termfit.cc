// SPDX-License-Identifier: MIT
#include "fit/termfit.h"

#include "format/format.h"
#include "console/printer.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "engine/arithmetic.h"
#include "engine/catalogue.h"
#include "engine/status.h"
#include "fit/seltrm.h"

namespace velto {

using engine::Single;

engine::Matrix<float> DesignView() { return {G.DESIGN.data(), 1, G.DESIGN.rows()}; }

engine::Column<float> DataColumn(int c) { return {&G.DATTAB(c, 1), G.DATTAB.rows()}; }

void DESCOL(int k) {
  const int f = G.TFUN(k);
  // Function 1 gets an empty column, so TCOL(k) is not used as an index into DATTAB.
  const engine::Column<float> x = f == 1 ? engine::Column<float>{} : DataColumn(G.TCOL(k));
  engine::BasisColumn<Single>(x, f, G.NPTS, &G.DESIGN(k, 1), G.DESIGN.rows());
}

void NRMFIT() {
  const int n = G.NTERM;
  // A count below 1 skips the bound check and reaches NormalFit, which reports it through IERR.
  if (n >= 1) VELTO_BOUND(n, kMaxTerms);
  G.IERR = engine::Ierr(engine::NormalFit<Single>(DesignView(), DataColumn(G.ICOL(1)), n,
                                                  G.NPTS, G.AMAT.data(), G.BVEC.data(),
                                                  G.SOLWK.data(), G.COEF.data()));
}

// Needs the DESIGN columns and the COEF of a fit that left IERR 0, so FITMOD calls it only after
// that test.
Figures FITSTA() {
  const int n = G.NTERM;
  if (n >= 1) VELTO_BOUND(n, kMaxTerms);
  return engine::FitFigures<Single>(DesignView(), DataColumn(G.ICOL(1)), G.COEF.data(), n,
                                    G.NPTS, G.RESID.data());
}

void FITMOD() {
  // A false SELTRM means either ended input, which returns without output, or no first term, which
  // still shows the "<" line.
  if (G.AUTO && !SELTRM()) {
    if (G.QUIT) return;
    SCRTXT("<");
    return;
  }
  // Read after SELTRM, which may have changed NTERM.
  const int n = G.NTERM;
  for (int k = 1; k <= n; ++k) DESCOL(k);
  NRMFIT();
  if (G.IERR != 0) {
    SCRTXT("<");
    return;
  }

  SHOWLN("<");
  SHOWLN("term variable function      coefficient<");
  for (int k = 1; k <= n; ++k) {
    // The fields add up to 3+4+3+1+3+12+1+12 = 39 columns, so the coefficient ends where its
    // heading ends.
    Fmt().I(3, k).X(4).T("X=X").I(1, G.TCOL(k)).X(3).A(12, FUNNAM(G.TFUN(k)))
        .X(1).E(12, 5, G.COEF(k)).T("<").Out();
    SHOWLN(G.OUTLIN);
  }

  const Figures fig = FITSTA();
  SHOWLN("<");
  SHOWLN("    residual   compactness    F-value<");
  const float shown[3] = {fig.S, fig.C, fig.F};
  Fmt().R(3, [&shown](Fmt& f, int i) { f.X(1).E(12, 5, shown[i - 1]); }).T("<").Out();
  SHOWLN(G.OUTLIN);
  SCRTXT("<");
}

}  // namespace velto
