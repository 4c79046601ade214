#include "report/wrtfun.h"

#include "console/format.h"
#include "console/printer.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "input/scanum.h"
#include "engine/catalogue.h"

namespace velto {

namespace {

char Digit(int column) { return static_cast<char>('0' + column); }

bool ColumnUsed(int column) {
  for (int k = 1; k <= G.NTERM; ++k)
    if (G.TCOL(k) == column) return true;
  return false;
}

// "      FUNCTION Xd(Xa,Xb,...)" in INPLIN, ended by '<'.
void BuildFunctionLine() {
  CHFILL(G.INPLIN.data(), kInputLen, ' ');
  CHCOPY(G.INPLIN.data(), "      FUNCTION X", 16);
  G.INPLIN(17) = Digit(G.ICOL(1));
  G.INPLIN(18) = '(';
  int last = 18;
  for (int v = 2; v <= G.NIND + 1; ++v) {
    const int column = G.ICOL(v);
    if (!ColumnUsed(column)) continue;
    G.INPLIN(last + 1) = 'X';
    G.INPLIN(last + 2) = Digit(column);
    G.INPLIN(last + 3) = ',';
    last += 3;
  }
  // A FUNCTION statement needs its parentheses even without arguments, so
  // the intercept alone gives "Xd()"; otherwise ')' takes the final ','.
  if (last == 18) ++last;
  G.INPLIN(last) = ')';
  G.INPLIN(last + 1) = '<';
}

void ShowOut(const Fmt& fmt) {
  fmt.Out();
  SHOWLN(G.OUTLIN);
}

}  // namespace

void WRTFUN() {
  SHOWLN("<");
  SHOWLN("this will compile in FORTRAN \"as is\"<");
  BuildFunctionLine();
  SHOWLN(G.INPLIN);
  SHOWLN("      IMPLICIT INTEGER*2 (I-N),REAL*4 (A-H,O-Z)<");

  int constant = 0;
  for (int k = 1; k <= G.NTERM && constant == 0; ++k)
    if (G.TFUN(k) == 1) constant = k;
  if (constant != 0) {
    ShowOut(Fmt().T("      F=").PG(12, 5, G.COEF(constant)).T("<"));
  } else {
    SHOWLN("      F=0.<");
  }

  int previous = 0;
  for (int k = 1; k <= G.NTERM; ++k) {
    if (G.TFUN(k) == 1) continue;
    const int column = G.TCOL(k);
    if (column != previous) {
      ShowOut(Fmt().T("      X=X").I(1, column).T("<"));
      previous = column;
    }
    // A negative coefficient brings its own minus sign: the blank makes the
    // term a subtraction.
    const char* sign = G.COEF(k) >= 0.0f ? "+" : " ";
    ShowOut(Fmt()
                .T("      F=F")
                .A(1, sign)
                .PG(12, 5, G.COEF(k))
                .T("*")
                .A(12, FUNNAM(G.TFUN(k)))
                .T("<"));
  }

  ShowOut(Fmt().T("      X").I(1, G.ICOL(1)).T("=F<"));
  SHOWLN("      RETURN<");
  SHOWLN("      END<");
  SCRTXT("<");
}

}  // namespace velto
