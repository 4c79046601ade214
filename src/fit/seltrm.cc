#include "fit/seltrm.h"

#include <cmath>

#include "console/format.h"
#include "console/keys.h"
#include "console/printer.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "driver/shared_state.h"
#include "fit/running_sum.h"
#include "fit/basis.h"
#include "fit/termfit.h"
#include "input/scanum.h"
#include "engine/catalogue.h"

namespace velto {

namespace {

constexpr int kSine = 41;        // "SIN(X)": functions 42 to 60 share its rule
constexpr float kMaxCompact = 10.0f;
constexpr float kMinF = 100.0f;

// SUITAB(c, N): function N may be tried on data column c.
SuitTable SUITAB;

// The term limit, asked until an answer in 1..MAXTRM is typed. False when
// the console input has ended (QUIT is then set).
bool AskTermLimit(int* limit) {
  const int top = G.MAXTRM < kMaxTerms ? G.MAXTRM : kMaxTerms;
  for (;;) {
    Fmt().T("enter maximum number of terms (1 to ").I(2, G.MAXTRM).T(")_").Out();
    SCRTXT(G.OUTLIN);
    const LineStatus st = RDLINE(G.INPLIN);
    if (st == LineStatus::kEnded) {
      SCRTXT("<");
      G.QUIT = true;
      return false;
    }
    if (st != LineStatus::kRead) {
      // Nothing was echoed: start the prompt again on a row of its own.
      SCRTXT("<");
      continue;
    }
    if (LASTNB(G.INPLIN.data(), kInputLen) == 0) continue;
    int16_t npos = 0;
    SCANUM(G.INPLIN.data(), kInputLen, &npos, G.SCNVAL.data(), 1, &G.IERR);
    if (G.IERR != 0) continue;
    const int v = NINT16(G.SCNVAL(1));
    if (v < 1 || v > top) continue;
    *limit = v;
    return true;
  }
}

// SUITAB for the model's variables, with the trig question for each whose
// range suits the sines. False when the console input has ended.
bool ChooseCandidates() {
  for (int j = 1; j <= G.NIND; ++j) {
    const int c = G.ICOL(j + 1);
    for (int f = 1; f <= kFunctions; ++f) SUITAB(c, f) = SUIT(G.COLMIN(c), G.COLMAX(c), f);
    if (!SUITAB(c, kSine)) continue;
    Fmt().T("use trig functions (SIN/COS) for X").I(1, c).T("?(Y/N)_").Out();
    const char key = ASKKEY(G.OUTLIN.view(), "YN");
    if (key == 0) {
      SCRTXT("<");
      G.QUIT = true;
      return false;
    }
    const int first = key == 'Y' ? 2 : kSine;
    const int last = key == 'Y' ? kSine - 1 : kFunctions;
    for (int f = first; f <= last; ++f) SUITAB(c, f) = false;
    SCRTXT("<");
  }
  return true;
}

bool EarlierTerm(int n, int c, int f) {
  for (int k = 1; k < n; ++k)
    if (G.TCOL(k) == c && G.TFUN(k) == f) return true;
  return false;
}

void ShowRow(int n, const FitFigures& fig) {
  const float shown[3] = {fig.S, fig.C, fig.F};
  Fmt().I(3, n).X(4).T("X=X").I(1, G.TCOL(n)).X(3).A(12, FUNNAM(G.TFUN(n)))
      .R(3, [&shown](Fmt& f, int i) { f.X(1).E(12, 5, shown[i - 1]); })
      .T("<").Out();
  SHOWLN(G.OUTLIN);
}

}  // namespace

bool SELTRM() {
  int limit = 0;
  if (!AskTermLimit(&limit)) return false;
  if (!ChooseCandidates()) return false;
  FillBasis(SUITAB);

  const int m = G.NPTS;
  const int ycol = G.ICOL(1);
  float t = 0.0f;
  for (int i = 1; i <= m; ++i) {
    const float y = G.DATTAB(ycol, i);
    t = AddProduct(t, y, y);
    G.RESID(i) = y;
  }
  float s = t;
  SHOWLN("<");
  SHOWLN("term variable function        residual   compactness    F-value<");
  Fmt().T("  0    none   none         ").E(12, 5, s).T("  1.00000E+00  0.00000E+00<").Out();
  SHOWLN(G.OUTLIN);
  bool intercept = false;
  G.NTERM = 0;

  Vec<float, kFunctions> sf;
  Vec<float, kFunctions> sff;
  // The column and function of the best candidate, kept from step to step:
  // a later step in which nothing scores takes the previous step's term
  // again, and its singular equations end the selection.
  int16_t best_col = 0;
  int16_t best_fun = 0;
  int n = 0;
  bool accepted = false;
  for (;;) {
    n = G.NTERM + 1;
    G.NTERM = static_cast<int16_t>(n);
    float best = 0.0f;
    for (int j = 1; j <= G.NIND; ++j) {
      const int c = G.ICOL(j + 1);
      ScoreSums(j, &sf, &sff);
      for (int f = 1; f <= kFunctions; ++f) {
        if (!SUITAB(c, f)) continue;
        if (f == 1 && intercept) continue;
        if (EarlierTerm(n, c, f)) continue;
        const double sfd = sf(f);
        const float q = static_cast<float>(sfd * sfd / static_cast<double>(sff(f)) /
                                           static_cast<double>(s));
        if (std::fabs(q) > std::fabs(best)) {
          best = q;
          best_col = static_cast<int16_t>(c);
          best_fun = static_cast<int16_t>(f);
        }
      }
    }
    if (best == 0.0f && n == 1) {
      // Every candidate is orthogonal to the data: there is no first term,
      // and none is taken over from an earlier fit.
      G.IERR = 3;
      return false;
    }
    if (best_fun == 1) {
      intercept = true;
      best_col = 0;
    }
    G.TCOL(n) = best_col;
    G.TFUN(n) = best_fun;
    DESCOL(n);
    NRMFIT();
    const float previous = s;
    const FitFigures fig = FITSTA();
    s = fig.S;
    ShowRow(n, fig);
    accepted = G.IERR == 0 && s < previous && fig.C < kMaxCompact && fig.F > kMinF;
    if (!(s > kExactFit && n < limit && accepted)) break;
  }

  if (G.IERR != 0 && n < 2) return false;
  if (!accepted) G.NTERM = static_cast<int16_t>(n - 1 > 1 ? n - 1 : 1);
  if (G.NTERM > 1) SHSORT(G.TCOL.data(), G.TFUN.data(), G.NTERM, true);
  return true;
}

void SHSORT(int16_t* key, int16_t* carried, int n, bool ascending) {
  // Positions are 1-based, as the sort is stated.
  auto k = [key](int i) -> int16_t& { return key[i - 1]; };
  auto w = [carried](int i) -> int16_t& { return carried[i - 1]; };
  for (int gap = n / 2; gap >= 1; gap /= 2) {
    for (int i = gap + 1; i <= n; ++i) {
      const int16_t kv = k(i);
      const int16_t wv = w(i);
      int l = i - gap;
      while (l >= 1 && (ascending ? k(l) > kv : k(l) < kv)) {
        k(l + gap) = k(l);
        w(l + gap) = w(l);
        l -= gap;
      }
      k(l + gap) = kv;
      w(l + gap) = wv;
    }
  }
}

}  // namespace velto
