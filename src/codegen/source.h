// The fitted formula as the source of one function in a language: named
// after the dependent column, the independent columns its terms use as
// arguments in ascending column order (identifier.h), a comment at the top
// saying what was fitted (columns, points, precision, residual), then the
// terms added one by one in the formula's order, each coefficient times the
// term's catalogue expression translated (expression.h).
//
// Extended precision: double precision everywhere, coefficients with 17
// significant digits. Single precision: f77 is the interactive program's
// listing (REAL*4, coefficients in G12.5); c, cpp and f90 compute as the
// batch program's single precision does, bit for bit (float values, each
// term's function in double from the float argument, rounded to float, each
// partial sum a double multiply-add rounded to float; coefficients with the
// 9 digits that give back the float); python, js, r and octave have doubles
// only and compute the formula in double with the single coefficients
// exactly (17 digits of the float's value).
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

#include <string>

#include "codegen/language.h"
#include "engine/formula.h"

namespace velto::codegen {

// REQUIRES: every term a constant, a catalogue function 2..60 or a power, on
// a column other than f.y_column; finite coefficients.
std::string WriteSource(const engine::Formula& f, Language lang);

}  // namespace velto::codegen

#endif  // VELTO_CODEGEN_SOURCE_H_
