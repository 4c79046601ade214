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
};

// The value of the formula where column c holds x[c] (x[0] unused; only the
// columns of the terms are read). A term undefined at x (a logarithm of a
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
