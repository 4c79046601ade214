// SPDX-License-Identifier: MIT
// The fitted formula as the source of one function in a language, written
// as that language's users write and place it: named after the dependent
// column or as --name says, the independent columns its terms use as
// arguments in the order of -x (identifier.h), a comment at the top saying
// what was fitted (below), then the terms added one by one in the formula's
// order, each coefficient times the term's catalogue expression translated
// (expression.h).
//
// The comment, in every language: the function and the dependent column,
// each argument with its column and original header text, and the range of
// each argument in the data; the number of points, the precision, the
// residual standard deviation (in the dependent column's units) and R²; the
// data file and the velto-fit command line; the values where the terms are
// defined ("defined for T > 0"). What the facts do not give is left out.
// Header text is written as it stands (UTF-8), with control characters,
// bytes that are not UTF-8 and what would end or continue the comment
// replaced.
//
// The languages:
// - f77: a FUNCTION subprogram in fixed form. Single precision is the
//   interactive program's listing (REAL*4, coefficients in G12.5); extended
//   precision a DOUBLE PRECISION FUNCTION, with a comment telling the caller
//   to declare it DOUBLE PRECISION.
// - f90: a module <function>_fit with an elemental function and the public
//   kind parameter (wp, or sp and dp in single precision); every line longer
//   than 100 characters continued with '&'.
// - c: C89 and C99, a prototype before the definition, lines within 80
//   characters, clean under -Wall -Wextra -pedantic -Wmissing-prototypes
//   -Wdouble-promotion.
// - cpp: a header with #pragma once and an include guard, the function
//   inline in namespace velto_fit (or --name's), constexpr where C++11
//   allows it (a single return expression), C++11 to C++20.
// - python: numbers, lists, numpy arrays and pandas Series (a Series in
//   gives a Series with its index out).
// - js: an ES module (save it as .mjs); js-classic: a classic script that
//   defines one global and is a CommonJS module under require.
// - r: one function, vectorised as R is.
// - octave: a function file; integer and single inputs converted to double.
//
// Extended precision: double precision everywhere, coefficients with 17
// significant digits. Single precision: f77 is the interactive program's
// listing; c, cpp and f90 compute as the batch program's single precision
// does, bit for bit (float values, each term's function in double from the
// float argument, rounded to float, each partial sum a double multiply-add
// rounded to float; coefficients with the 9 digits that give back the
// float); python, js, r and octave have doubles only and compute the formula
// in double with the single coefficients exactly (17 digits of the float's
// value).
//
// Where a term is undefined (a logarithm or a real power of a negative
// value, a negative power of zero, EXP(1./X) at zero) the written function
// gives what IEEE arithmetic gives, as the batch program's evaluation does,
// except: python on plain numbers uses the math module, which raises
// ValueError (logarithm, real power of a negative value or of zero),
// ZeroDivisionError (1/0, 0**-k) or OverflowError (exp or a power too large)
// instead (numpy arrays get nan and inf, with numpy's RuntimeWarning); r
// gives NaN as the fit does, with R's warning "NaNs produced" from log;
// octave, whose log and real powers turn complex below zero, calls two
// helper functions written into the same file that give NaN there.
#ifndef VELTO_CODEGEN_SOURCE_H_
#define VELTO_CODEGEN_SOURCE_H_

#include <cmath>
#include <string>
#include <vector>

#include "codegen/language.h"
#include "engine/formula.h"

namespace velto::codegen {

// What the run knows besides the formula, for the names and the comment.
struct SourceFacts {
  std::string name;            // --name, valid for the language; empty: the default
  std::vector<int> order;      // the independent columns in the order of -x
  std::vector<double> lo, hi;  // lo[c], hi[c]: column c's range in the data; empty: unknown
  double residual_sd = NAN;    // NaN: unknown
  double r2 = NAN;
  std::string data_file;       // as given ("-": standard input); empty: unknown
  std::string command;         // the command line (ShellCommand); empty: unknown
};

// REQUIRES: every term a constant, a catalogue function 2..60 or a power, on
// a column other than f.y_column; finite coefficients.
std::string WriteSource(const engine::Formula& f, Language lang,
                        const SourceFacts& facts = {});

// The command line as a shell takes it back: "velto-fit" and the arguments,
// each quoted with '' when it holds anything but letters, digits and
// -_.,:/=+@%.
std::string ShellCommand(int argc, const char* const* argv);

}  // namespace velto::codegen

#endif  // VELTO_CODEGEN_SOURCE_H_
