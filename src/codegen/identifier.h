// SPDX-License-Identifier: MIT
// The names a written function uses: the function is named after the
// dependent column (or as --name gives it) and takes the independent columns
// that its terms use as arguments, in the order of -x (columns it does not
// list follow in ascending order).
//
// A column's name is its header name made an identifier of the language, or
// X<n> (n the column number, as the interactive program names columns) when
// the header gives none that serves. Making an identifier: the ASCII letters
// and digits are kept; Fortran 77 drops every other character and takes the
// letters in upper case; the other languages write '_' for each run of other
// characters and drop it at either end. The result is cut to the language's
// length limit (6 characters in Fortran 77, 27 in Fortran 90, whose module
// <function>_fit must keep to 31, and 31 in the others: the C99 limit, which
// the other languages' tools all accept). X<n> is used instead when the
// result is empty, begins with a digit (Fortran 77: with a letter other than
// A-H or O-Z, which its implicit typing makes integers), is a reserved word
// of the language or a name the written body itself uses (see
// identifier.cc), has the form X<digits> of another column, or equals
// another column's result; in Fortran, case does not distinguish names.
//
// The function's default name never is a name of the language's standard
// library or common base environment (make_name_lists.sh lists them: the C
// library and POSIX; C++'s std names and the C names; GNU Fortran's
// intrinsics; Python's builtins and keywords; JavaScript's globals in node
// and in a browser; every name of a fresh R session; Octave's functions): it
// then gets the suffix "_fit" ("length_fit"), in Fortran 77, which has no
// '_', it is X<n>. In C and C++ an argument of such a name gets the suffix
// "_" ("time_"), since a macro, type or global variable of the name would
// break or be shadowed by it; elsewhere an argument hides nothing the body
// uses and keeps its name.
#ifndef VELTO_CODEGEN_IDENTIFIER_H_
#define VELTO_CODEGEN_IDENTIFIER_H_

#include <string>
#include <string_view>
#include <vector>

#include "codegen/language.h"
#include "engine/formula.h"

namespace velto::codegen {

struct Names {
  std::string function;                // the function's name
  std::vector<int> columns;            // the argument columns, in the call's order
  std::vector<std::string> arguments;  // their names, in that order
  std::string module;                  // Fortran 90: the module, <function>_fit
  std::string name_space;              // C++: velto_fit, or the namespace of --name

  // The argument name of column c (one of columns).
  const std::string& Argument(int c) const;
};

// What the command line chose.
struct NameChoice {
  std::string function;    // --name, valid (ValidFunctionName); empty: the default
  std::vector<int> order;  // the independent columns in the order of -x
};

Names MakeNames(const engine::Formula& f, Language lang, const NameChoice& choice = {});

// Whether name may be the function's name in lang (for --name): spelt as an
// identifier of the language within its length limit (Fortran 77: letters
// and digits, first A-H or O-Z; C++: optionally qualified by namespaces,
// "thermo::psat"), not a reserved word or a name the written body uses, and
// not a name of the library (as above). Otherwise false, with *why the
// reason, naming the name: "\"length\" is a name of R's base environment,
// which the function would replace or hide".
bool ValidFunctionName(std::string_view name, Language lang, std::string* why);

// Whether a formula term is the constant, as the evaluation takes it.
bool IsConstant(const engine::FormulaTerm& t);

}  // namespace velto::codegen

#endif  // VELTO_CODEGEN_IDENTIFIER_H_
