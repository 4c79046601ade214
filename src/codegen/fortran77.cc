// SPDX-License-Identifier: MIT
#include "codegen/fortran77.h"

#include <cmath>

#include "codegen/number.h"
#include "format/format.h"

namespace velto::codegen {

namespace {

// A statement in fixed form: columns 7 to 72, continued after column 72 on
// lines marked by '&' in column 6, broken after a ',' where there is one.
void Statement(std::vector<std::string>* lines, const std::string& text) {
  // Six columns are taken by mark, which leaves 66 for text. A cut without a comma may fall inside
  // a token: the line is then full to column 72, and fixed form joins it directly to column 7 of
  // the next.
  constexpr size_t kWidth = 72 - 6;
  std::string rest = text;
  std::string mark = "      ";
  while (rest.size() > kWidth) {
    // Searching from index 65 lets the comma itself still fit in column 72. The cut is at least 1,
    // so each pass shortens rest and the loop ends.
    size_t cut = rest.rfind(',', kWidth - 1);
    cut = cut == std::string::npos ? kWidth : cut + 1;
    lines->push_back(mark + rest.substr(0, cut));
    rest = rest.substr(cut);
    mark = "     &";
  }
  lines->push_back(mark + rest);
}

std::string Single(double v) { return std::string(Fmt().PG(12, 5, static_cast<float>(v)).str()); }

}  // namespace

std::vector<std::string> Fortran77Lines(const std::string& name,
                                        const std::vector<std::string>& arguments,
                                        const std::vector<Fortran77Term>& terms, bool single,
                                        const std::string& last) {
  std::vector<std::string> lines;
  std::string head = single ? "FUNCTION " : "DOUBLE PRECISION FUNCTION ";
  head += name + "(";
  for (size_t k = 0; k < arguments.size(); ++k) head += (k == 0 ? "" : ",") + arguments[k];
  Statement(&lines, head + ")");
  Statement(&lines, single ? "IMPLICIT INTEGER*2 (I-N),REAL*4 (A-H,O-Z)"
                           : "IMPLICIT DOUBLE PRECISION (A-H,O-Z)");

  const Fortran77Term* constant = nullptr;
  // The constant is recognised by its empty variable and becomes the starting value of F, wherever
  // it stands in the list.
  for (const Fortran77Term& t : terms)
    if (t.variable.empty()) {
      constant = &t;
      break;
    }
  if (constant == nullptr)
    Statement(&lines, single ? "F=0." : "F=0.D0");
  else
    Statement(&lines, "F=" + (single ? Single(constant->coefficient)
                                     : DoubleDigits(constant->coefficient, 'D')));

  const std::string* previous = nullptr;
  for (const Fortran77Term& t : terms) {
    if (t.variable.empty()) continue;
    // X is assigned again only when the variable differs from that of the term before: variables
    // A, A, B, A give X=A, X=B, X=A. Reordering the terms changes these assignments.
    if (previous == nullptr || *previous != t.variable) {
      Statement(&lines, "X=" + t.variable);
      previous = &t.variable;
    }
    std::string term = "F=F";
    if (single) {
      std::string expression = t.expression;
      if (expression.size() < 12) expression.resize(12, ' ');
      // A negative number brings its own minus from Single, so only a blank goes before it; the
      // double branch below writes the sign itself and formats the absolute value.
      term += std::string(static_cast<float>(t.coefficient) >= 0.0f ? "+" : " ") +
              Single(t.coefficient) + "*" + expression;
    } else {
      term += std::string(std::signbit(t.coefficient) ? "-" : "+") +
              DoubleDigits(std::fabs(t.coefficient), 'D') + "*" + t.expression;
    }
    Statement(&lines, term);
  }
  // Placed after the sum and before F is assigned to the function name, so that a statement
  // changing F still affects the result.
  if (!last.empty()) Statement(&lines, last);
  Statement(&lines, name + "=F");
  Statement(&lines, "RETURN");
  Statement(&lines, "END");
  return lines;
}

}  // namespace velto::codegen
