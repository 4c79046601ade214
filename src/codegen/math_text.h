// SPDX-License-Identifier: MIT
// The fitted formula in mathematical notation, as UTF-8 text for titles and
// labels: "58.261 − 6911.9/T − 5.3387 ln T". The FORTRAN names of the
// catalogue ("X**(-1)", "ALOG(X)") stay in the text report; this is the
// notation a reader of a plot expects. The counts such texts show are
// grouped by commas ("1,000,000 points").
//
// Notation: integer powers with superscript digits (T², T⁻¹ only inside a
// function, 1/T² as a term), roots for the real powers (√T, ∛T, ∜T, ∛T²,
// ∜T³, 1/√T, ...), "ln T", "T ln T", "exp(T)", "T exp(−T)", "exp(1/T)/T",
// "sin(2T)", "cos T"; the minus sign is U+2212. A term is its coefficient
// with 5 significant digits (or the digits asked for) before the function
// ("5.3387 ln T", "0.25 T²"), or over it when the function is a negative
// power ("6911.9/T", "2.5/√T"); a coefficient with an exponent is written
// "1.25×10⁻³". Each term after the first is preceded by "+ " or "− ", the
// first only by "−" when it is negative; no terms at all is "0".
//
// A variable is the column's header name as it stands when that is one word
// of letters, digits, '_' and bytes outside ASCII (so "T", "T_K", "θ"), the
// header name in brackets otherwise ("[T (K)]"), or X<n> for a column the
// file does not name.
#ifndef VELTO_CODEGEN_MATH_TEXT_H_
#define VELTO_CODEGEN_MATH_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/formula.h"

namespace velto::codegen {

// n in superscript digits, with the superscript minus when n < 0: "⁻¹²".
std::string Superscript(int n);

// |c| with digits significant digits, as printf's %g chooses its form; an
// exponent is written as a power of ten, "1.25×10⁻³", and a mantissa of
// exactly 1 is left out, "10⁶".
std::string MathMagnitude(double c, int digits);

// A count with commas between groups of three digits: "1,234,567".
std::string Grouped(long long n);

// The header name of column c of f as it stands, or X<c> for a column the
// file does not name: "T (K)", "X3".
std::string ColumnHeading(const engine::Formula& f, int c);

// The variable of column c of f, as above.
std::string MathVariable(const engine::Formula& f, int c);

// The function of term t with var standing for its variable: "ln T", "1/T²",
// "sin(3T)"; "1" for the constant.
std::string MathTerm(const engine::FormulaTerm& t, std::string_view var);

// The formula's terms with their coefficients and signs, one piece a term
// in the formula's order: {"58.261", "− 6911.9/T", "− 5.3387 ln T"}; {"0"}
// without terms. A caller wrapping a long title breaks between pieces.
std::vector<std::string> MathPieces(const engine::Formula& f, int digits = 5);

// The pieces joined by blanks: "58.261 − 6911.9/T − 5.3387 ln T".
std::string MathFormula(const engine::Formula& f, int digits = 5);

}  // namespace velto::codegen

#endif  // VELTO_CODEGEN_MATH_TEXT_H_
