// SPDX-License-Identifier: MIT
#include "fit/seltrm.h"

#include "format/format.h"
#include "console/keys.h"
#include "console/printer.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "engine/arithmetic.h"
#include "engine/catalogue.h"
#include "engine/fit.h"
#include "engine/status.h"
#include "fit/termfit.h"
#include "input/scanum.h"

namespace velto {

namespace {

// SUITAB(c): the functions that may be tried on data column c.
Vec<engine::Candidates, kMaxCols> SUITAB;

// The term limit, asked until an answer in 1..MAXTRM is typed. False when
// the console input has ended (QUIT is then set).
bool AskTermLimit(int* limit) {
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
    const int v = NearestInt16(G.SCNVAL(1));
    if (v < 1 || v > G.MAXTRM) continue;
    *limit = v;
    return true;
  }
}

// SUITAB for the model's variables, with the trig question for each whose
// range suits the sines. False when the console input has ended.
bool ChooseCandidates() {
  for (int j = 1; j <= G.NIND; ++j) {
    const int c = G.ICOL(j + 1);
    SUITAB(c) = engine::SuitableFunctions(G.COLMIN(c), G.COLMAX(c));
    if (!SUITAB(c)[engine::kSine]) continue;
    Fmt().T("use trig functions (SIN/COS) for X").I(1, c).T("?(Y/N)_").Out();
    const char key = AskKey(G.OUTLIN.view(), "YN");
    if (key == 0) {
      SCRTXT("<");
      G.QUIT = true;
      return false;
    }
    SUITAB(c) = engine::TrigChoice(SUITAB(c), key == 'Y');
    SCRTXT("<");
  }
  return true;
}

void ShowRow(int n, engine::Term term, float s, float c, float f) {
  const float shown[3] = {s, c, f};
  Fmt().I(3, n).X(4).T("X=X").I(1, term.column).X(3).A(12, FUNNAM(term.function))
      .R(3, [&shown](Fmt& fm, int i) { fm.X(1).E(12, 5, shown[i - 1]); })
      .T("<").Out();
  SHOWLN(G.OUTLIN);
}

void SetTerm(int k, engine::Term term) {
  G.TCOL(k) = static_cast<int16_t>(term.column);
  G.TFUN(k) = static_cast<int16_t>(term.function);
}

}  // namespace

void ResetSuitab() { SUITAB = {}; }

bool SELTRM() {
  int limit = 0;
  if (!AskTermLimit(&limit)) return false;
  if (!ChooseCandidates()) return false;

  engine::Problem<float> problem;
  problem.points = G.NPTS;
  problem.y = DataColumn(G.ICOL(1));
  for (int j = 1; j <= G.NIND; ++j) {
    const int c = G.ICOL(j + 1);
    problem.x.push_back({c, DataColumn(c), SUITAB(c)});
  }
  const float t = engine::SumOfSquares<engine::Single>(problem.y, problem.points);
  SHOWLN("<");
  SHOWLN("term variable function        residual   compactness    F-value<");
  Fmt().T("  0    none   none         ").E(12, 5, t).T("  1.00000E+00  0.00000E+00<").Out();
  SHOWLN(G.OUTLIN);

  engine::SelectOptions options;
  options.limit = limit;
  int shown = 0;
  const engine::ForwardSelection<float> sel = engine::Select<engine::Single>(
      problem, options, DesignView(), G.COEF.data(), G.RESID.data(),
      [&shown](const engine::Step<float>& step) {
        ShowRow(++shown, step.term, step.residual, step.compactness, step.F);
      });

  for (size_t k = 0; k < sel.chosen.size(); ++k) SetTerm(static_cast<int>(k) + 1, sel.chosen[k]);
  if (sel.status != engine::Status::kOk) {
    G.IERR = engine::Ierr(sel.status);
    G.NTERM = 1;
    return false;
  }
  G.IERR = engine::Ierr(sel.steps.back().status);
  for (size_t k = 0; k < sel.terms.size(); ++k) SetTerm(static_cast<int>(k) + 1, sel.terms[k]);
  G.NTERM = static_cast<int16_t>(sel.terms.size());
  return true;
}

}  // namespace velto
