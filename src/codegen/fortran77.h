// SPDX-License-Identifier: MIT
// The fit as a FORTRAN 77 function subprogram, the lines from FUNCTION to
// END: the listing the interactive program writes (WRTFUN shows these
// lines) and the batch program's f77 source.
//
// The function is named name and takes the arguments in the order given.
// The body sets F to the first constant term (0. without one), then adds the
// other terms in order, assigning the term's variable to X each time the
// variable changes; each term's expression is a FORTRAN expression in X.
// Single precision: REAL*4 under the IMPLICIT line, each coefficient in
// 1PG12.5 after a '+' (or a blank before a negative one, whose own '-' then
// makes the term a subtraction), the expression blank-padded to 12
// characters. Extended precision: a DOUBLE PRECISION function, coefficients
// with 17 significant digits and a D exponent after '+' or '-'.
// A statement longer than 72 characters goes on in continuation lines; a
// FUNCTION line of at most 8 one-digit arguments never does.
#ifndef VELTO_CODEGEN_FORTRAN77_H_
#define VELTO_CODEGEN_FORTRAN77_H_

#include <string>
#include <vector>

namespace velto::codegen {

struct Fortran77Term {
  std::string variable;    // the argument the term's X stands for; empty: the constant
  std::string expression;  // the term's function, a FORTRAN expression in X
  double coefficient = 0.0;
};

// last: a statement before the function's value is set (the data's own
// scale of a fit of a transformed y), or empty.
std::vector<std::string> Fortran77Lines(const std::string& name,
                                        const std::vector<std::string>& arguments,
                                        const std::vector<Fortran77Term>& terms, bool single,
                                        const std::string& last = "");

}  // namespace velto::codegen

#endif  // VELTO_CODEGEN_FORTRAN77_H_
