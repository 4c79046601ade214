#include "fit/termfit.h"

#include <cmath>
#include <cstdint>

#include "console/format.h"
#include "console/printer.h"
#include "console/screen.h"
#include "driver/shared_state.h"
#include "fit/kernels.h"
#include "fit/running_sum.h"
#include "fit/seltrm.h"
#include "fit/simeq.h"
#include "engine/catalogue.h"

namespace velto {

namespace {

const float kZero = 0.0f;

// The twenty values of point i in DESIGN, term 1 first.
inline const float* DesignRow(int i) {
  return G.DESIGN.data() + (i - 1) * G.DESIGN.rows();
}

}  // namespace

void DESCOL(int k) {
  const int m = G.NPTS;
  const int f = G.TFUN(k);
  if (f == 1) {
    for (int i = 1; i <= m; ++i) G.DESIGN(k, i) = 1.0f;
    return;
  }
  const int c = G.TCOL(k);
  for (int i = 1; i <= m; ++i) G.DESIGN(k, i) = FOFX(G.DATTAB(c, i), f);
}

// IERR of a solution that is not a number: the sums passed the float range.
constexpr int16_t kNotFinite = 4;

void NRMFIT() {
  const int m = G.NPTS;
  const int n = G.NTERM;
  if (n >= 1) {
    VELTO_BOUND(n, kMaxTerms);
    VCOPY(&kZero, 0, G.BVEC.at(1), 1, n);
    VCOPY(&kZero, 0, G.AMAT.at(1), 1, n * n);
  }
  float* a = G.AMAT.data();
  float* b = G.BVEC.data();
  const int ycol = G.ICOL(1);
  // Every element keeps its own running sum over the points in order. The
  // products d(k)d(j) and d(j)d(k) are the same exact double, so the two
  // triangles hold the same sums: the lower one is accumulated, down the
  // columns where storage is consecutive, and copied into the upper one.
  for (int i = 1; i <= m; ++i) {
    const float y = G.DATTAB(ycol, i);
    const float* d = DesignRow(i);
    for (int k = 0; k < n; ++k) b[k] = AddProduct(b[k], d[k], y);
    for (int j = 0; j < n; ++j) {
      float* col = a + j * n;
      const float dj = d[j];
      for (int k = j; k < n; ++k) col[k] = AddProduct(col[k], d[k], dj);
    }
  }
  for (int j = 0; j < n; ++j)
    for (int k = j + 1; k < n; ++k) a[k * n + j] = a[j * n + k];
  // Sums that passed the float range make a system whose solution means
  // nothing (an infinite pivot gives a zero coefficient): no fit.
  for (int e = 0; e < n * n; ++e)
    if (!std::isfinite(a[e])) {
      G.IERR = kNotFinite;
      return;
    }
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(b[k])) {
      G.IERR = kNotFinite;
      return;
    }
  SIMEQ(G.AMAT.data(), G.BVEC.data(), G.COEF.data(), G.SOLWK.data(), n, &G.IERR);
  if (G.IERR != 0) return;
  for (int k = 1; k <= n; ++k)
    if (!std::isfinite(G.COEF(k))) {
      G.IERR = kNotFinite;
      return;
    }
}

FitFigures FITSTA() {
  const int m = G.NPTS;
  const int n = G.NTERM;
  const int ycol = G.ICOL(1);
  const float* c = G.COEF.data();
  if (n >= 1) VELTO_BOUND(n, kMaxTerms);
  float dsum[kMaxTerms] = {};
  FitFigures fig = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 1; i <= m; ++i) {
    const float y = G.DATTAB(ycol, i);
    const float* d = DesignRow(i);
    float r = y;
    for (int k = 0; k < n; ++k)
      r = static_cast<float>(static_cast<double>(r) -
                             static_cast<double>(d[k]) * static_cast<double>(c[k]));
    G.RESID(i) = r;
    fig.T = AddProduct(fig.T, y, y);
    fig.S = AddProduct(fig.S, r, r);
    for (int k = 0; k < n; ++k) dsum[k] = AddProduct(dsum[k], d[k], d[k]);
  }
  float cc = 0.0f;
  for (int k = 0; k < n; ++k)
    cc = static_cast<float>(static_cast<double>(cc) + static_cast<double>(dsum[k]) *
                                                          static_cast<double>(c[k]) *
                                                          static_cast<double>(c[k]));
  fig.C = static_cast<float>(static_cast<double>(cc) / static_cast<double>(fig.T));
  if (fig.S > kExactFit) {
    const double t = fig.T;
    const double s = fig.S;
    fig.F = static_cast<float>(static_cast<double>(m - n) * ((t - s) / s) /
                               static_cast<double>(n));
  }
  return fig;
}

void FITMOD() {
  if (G.AUTO && !SELTRM()) {
    if (G.QUIT) return;
    SCRTXT("<");
    return;
  }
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
    Fmt().I(3, k).X(4).T("X=X").I(1, G.TCOL(k)).X(3).A(12, FUNNAM(G.TFUN(k)))
        .X(1).E(12, 5, G.COEF(k)).T("<").Out();
    SHOWLN(G.OUTLIN);
  }

  const FitFigures fig = FITSTA();
  SHOWLN("<");
  SHOWLN("    residual   compactness    F-value<");
  const float shown[3] = {fig.S, fig.C, fig.F};
  Fmt().R(3, [&shown](Fmt& f, int i) { f.X(1).E(12, 5, shown[i - 1]); }).T("<").Out();
  SHOWLN(G.OUTLIN);
  SCRTXT("<");
}

}  // namespace velto
