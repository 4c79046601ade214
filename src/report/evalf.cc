// SPDX-License-Identifier: MIT
#include "report/evalf.h"

#include <cstdint>

#include "format/format.h"
#include "console/printer.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "input/scanum.h"
#include "engine/catalogue.h"
#include "engine/formula.h"
#include "engine/limits.h"

namespace velto {

namespace {

// The independent columns that at least one term uses, in the order of
// ICOL; returns their count.
int PromptColumns(int* columns) {
  int m = 0;
  for (int v = 2; v <= G.NIND + 1; ++v) {
    const int column = G.ICOL(v);
    for (int k = 1; k <= G.NTERM; ++k) {
      if (G.TCOL(k) == column) {
        columns[m++] = column;
        break;
      }
    }
  }
  return m;
}

// "enter Xa,Xb _" in INPLIN.
void BuildPrompt(const int* columns, int m) {
  CHFILL(G.INPLIN.data(), kInputLen, ' ');
  CHCOPY(G.INPLIN.data(), "enter ", 6);
  int last = 6;
  for (int i = 0; i < m; ++i) {
    G.INPLIN(last + 1) = 'X';
    G.INPLIN(last + 2) = static_cast<char>('0' + columns[i]);
    G.INPLIN(last + 3) = ',';
    last += 3;
  }
  G.INPLIN(last) = ' ';
  G.INPLIN(last + 1) = '_';
}

enum class Pass { kShown, kRefused, kEnd };

// The value of the formula at the entered values (value[column]), or a
// refusal when a term's function does not suit the widened range.
Pass Evaluate(const float* value) {
  for (int k = 1; k <= G.NTERM; ++k) {
    const int n = G.TFUN(k);
    if (n == 1) continue;
    const int j = G.TCOL(k);
    const float x = value[j];
    const float lo = x < G.COLMIN(j) ? x : G.COLMIN(j);
    const float hi = x > G.COLMAX(j) ? x : G.COLMAX(j);
    if (!SUIT(lo, hi, n)) {
      Fmt().T("X").I(1, j).T(" outside suitable range for function ").I(2, n).X(2)
          .A(12, FUNNAM(n)).T("<").Out();
      SCRTXT(G.OUTLIN);
      return Pass::kRefused;
    }
  }
  const float f = engine::SingleSum(
      G.NTERM, [](int k) { return G.COEF(k + 1); },
      [value](int k) { return FOFX(value[G.TCOL(k + 1)], G.TFUN(k + 1)); });
  Fmt().PG(12, 5, f).T("<").Out();
  SHOWLN(G.OUTLIN);
  return Pass::kShown;
}

Pass OnePass(const int* columns, int m) {
  SHOWLN("<");
  BuildPrompt(columns, m);
  SHOWLN(G.INPLIN);

  const LineStatus status = RDLINE(G.INPLIN);
  if (status != LineStatus::kRead) {
    if (status == LineStatus::kEnded) G.QUIT = true;
    SHOWLN("<");
    return Pass::kEnd;
  }
  const int16_t typed = LASTNB(G.INPLIN.data(), kInputLen);
  if (typed == 0) {
    SHOWLN("<");
    return Pass::kEnd;
  }
  int16_t npos = 0;
  SCANUM(G.INPLIN.data(), kInputLen, &npos, G.SCNVAL.data(), static_cast<int16_t>(m),
         &G.IERR);
  if (G.IERR != 0) {
    SHOWLN("<");
    return Pass::kEnd;
  }
  if (G.PRCOPY) {
    // The typed values, all of them and as typed, complete the prompt's line
    // on the printed copy.
    PrintAsTyped(std::string_view(G.INPLIN.data(), static_cast<size_t>(typed)));
    PRTTXT("<");
  }

  float value[kMaxCols + 1] = {};
  for (int i = 0; i < m; ++i) value[columns[i]] = G.SCNVAL(i + 1);
  return Evaluate(value);
}

}  // namespace

void EVALF() {
  int columns[kMaxIndep];
  const int m = PromptColumns(columns);
  while (OnePass(columns, m) != Pass::kEnd) {
  }
}

}  // namespace velto
