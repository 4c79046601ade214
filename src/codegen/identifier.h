// The names a written function uses: the function is named after the
// dependent column and takes the independent columns that its terms use, in
// ascending column order, as arguments.
//
// A column's name is its header name made an identifier of the language, or
// X<n> (n the column number, as the interactive program names columns) when
// the header gives none that serves. Making an identifier: the ASCII letters
// and digits are kept; Fortran 77 drops every other character and takes the
// letters in upper case; the other languages write '_' for each run of other
// characters and drop it at either end. The result is cut to the language's
// length limit (6 characters in Fortran 77, 31 in the others: the Fortran 90
// and C99 limits, which the other languages' tools all accept). X<n> is used
// instead when the result is empty, begins with a digit (Fortran 77: with a
// letter other than A-H or O-Z, which its implicit typing makes integers),
// is a reserved word of the language or a name the written body itself uses
// (see identifier.cc), has the form X<digits> of another column, or equals
// another column's result; in Fortran, case does not distinguish names.
#ifndef VELTO_CODEGEN_IDENTIFIER_H_
#define VELTO_CODEGEN_IDENTIFIER_H_

#include <string>
#include <vector>

#include "codegen/language.h"
#include "engine/formula.h"

namespace velto::codegen {

struct Names {
  std::string function;                // the dependent column's name
  std::vector<int> columns;            // the argument columns, ascending
  std::vector<std::string> arguments;  // their names, in that order
  std::string module;                  // Fortran 90: the module, <function>_fit

  // The argument name of column c (one of columns).
  const std::string& Argument(int c) const;
};

Names MakeNames(const engine::Formula& f, Language lang);

// Whether a formula term is the constant, as the evaluation takes it.
bool IsConstant(const engine::FormulaTerm& t);

}  // namespace velto::codegen

#endif  // VELTO_CODEGEN_IDENTIFIER_H_
