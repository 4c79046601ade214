// SPDX-License-Identifier: MIT
// A fitted formula as the batch program reports, writes as source and plots
// it: the dependent column, the terms with their coefficients, and what was
// fitted. Nothing here reads program-wide data.
//
// A term is the constant (column 0, function 1), a catalogue function 1..60
// of a data column, or (function 0) the integer power X**power of a data
// column, power in -20..20, for powers beyond the catalogue.
// Columns are numbered from 1 as in the data file; names[c] is the header
// name of column c, or empty when the file names no columns (names[0] is
// unused).
// In single precision the coefficients are single values and the formula is
// evaluated as the interactive program evaluates it; in extended precision
// every term is formed in quadruple precision and the sum rounded to double
// once.
#ifndef VELTO_ENGINE_FORMULA_H_
#define VELTO_ENGINE_FORMULA_H_

#include <string>
#include <vector>

#include "engine/precision.h"
#include "engine/quad.h"
#include "engine/transform.h"

namespace velto::engine {

struct FormulaTerm {
  int column = 0;    // 0 for the constant, else the data column
  int function = 1;  // 1..60 a catalogue function; 0 the power below
  int power = 0;     // the integer exponent when function is 0
};

struct Formula {
  int y_column = 1;                 // the dependent column
  std::vector<std::string> names;   // names[c] of column c; may be empty
  std::vector<FormulaTerm> terms;   // in report order
  std::vector<double> coef;         // coef[k] of terms[k]
  bool single = false;              // fitted in the interactive arithmetic
  long long points = 0;             // points fitted
  double residual = 0.0;            // sum of squared residuals
  // The sum of terms is t(y) for this transform: the data's own scale is
  // its inverse (transform.h). The writers and the plot show that scale.
  Transform transform = Transform::kNone;
  int data_y_column = 0;            // the data's own dependent column when transformed
};

// The interactive program's value of a sum of n terms: for k = 0..n-1 in
// order, sum = AddProduct(sum, coef(k), value(k)) from 0, value(k) the
// single value of term k (1 for the constant). Its evaluation, its listing
// and velto-fit's single precision all sum so.
template <class Coef, class Value>
float SingleSum(int n, const Coef& coef, const Value& value) {
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) sum = AddProduct(sum, coef(k), value(k));
  return sum;
}

// The extended value of the formula: every term formed in quadruple
// precision from its double coefficient at x(c), the quadruple value of
// column c, and the terms summed in quadruple precision in order.
template <class X>
Quad WideValue(const Formula& f, const X& x) {
  Quad sum = 0;
  for (size_t k = 0; k < f.terms.size(); ++k) {
    const FormulaTerm& t = f.terms[k];
    const Quad c = f.coef[k];
    if (t.column == 0 || t.function == 1) {
      sum += c;
      continue;
    }
    const Quad v = x(t.column);
    sum += c * (t.function == 0 ? PowQ(v, t.power) : FofxQ(v, t.function));
  }
  return sum;
}

// The value of the formula where column c holds x[c] (x[0] unused; only the
// columns of the terms are read): SingleSum in single precision, WideValue
// rounded to double once in extended precision. A term undefined at x (a logarithm of a
// value at or below zero, a negative power of zero, ...) gives the value
// that term's expression gives in IEEE arithmetic (an infinity or NaN),
// which then carries into the sum.
double EvaluateFormula(const Formula& f, const std::vector<double>& x);

// The name of a term as the menu writes it, without the trailing blanks:
// "1." for the constant, "X**(-1)", "ALOG(X)", "SIN(3.*X)"; a power beyond
// the catalogue (function 0) as "X**12" or "X**(-12)" (X**k with |k| <= 9
// by function 0 takes the catalogue's name of that power, "X" for k = 1,
// "1." for k = 0). Every name is a FORTRAN 77 expression in X.
std::string TermName(const FormulaTerm& t);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_FORMULA_H_
