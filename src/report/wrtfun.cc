// SPDX-License-Identifier: MIT
#include "report/wrtfun.h"

#include <string>
#include <vector>

#include "codegen/fortran77.h"
#include "format/format.h"
#include "console/printer.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "input/scanum.h"
#include "engine/catalogue.h"

namespace velto {

namespace {

std::string ColumnName(int column) {
  std::string name = "X";
  name += std::to_string(column);
  return name;
}

// The intercept is stored with column 0, so it matches no data column and adds no argument;
// without terms the answer is false.
bool ColumnUsed(int column) {
  for (int k = 1; k <= G.NTERM; ++k)
    if (G.TCOL(k) == column) return true;
  return false;
}

}  // namespace

void WRTFUN() {
  SHOWLN("<");
  SHOWLN("this will compile in FORTRAN \"as is\"<");

  std::vector<std::string> arguments;
  // ICOL(1) is the dependent column, so the independent ones start at 2.
  for (int v = 2; v <= G.NIND + 1; ++v)
    if (ColumnUsed(G.ICOL(v))) arguments.push_back(ColumnName(G.ICOL(v)));
  std::vector<codegen::Fortran77Term> terms;
  for (int k = 1; k <= G.NTERM; ++k) {
    // Function 1 is the constant: its TCOL is 0, so the variable is left empty rather than named
    // X0.
    const bool constant = G.TFUN(k) == 1;
    terms.push_back({constant ? std::string() : ColumnName(G.TCOL(k)),
                     std::string(FUNNAM(G.TFUN(k))), static_cast<double>(G.COEF(k))});
  }
  const std::vector<std::string> lines =
      codegen::Fortran77Lines(ColumnName(G.ICOL(1)), arguments, terms, true);

  // The FUNCTION line is built in INPLIN, the others in OUTLIN.
  for (size_t l = 0; l < lines.size(); ++l) {
    if (l == 0) {
      CHFILL(G.INPLIN.data(), kInputLen, ' ');
      CHCOPY(G.INPLIN.data(), lines[0].data(), static_cast<int>(lines[0].size()));
      // Positions count from 1: a line of 20 characters fills 1..20 and gets its '<' at 21, so it
      // must stay shorter than kInputLen.
      G.INPLIN(static_cast<int>(lines[0].size()) + 1) = '<';
      SHOWLN(G.INPLIN);
    } else {
      Fmt().T(lines[l]).T("<").Out();
      SHOWLN(G.OUTLIN);
    }
  }
  SCRTXT("<");
}

}  // namespace velto
