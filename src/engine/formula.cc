// SPDX-License-Identifier: MIT
#include "engine/formula.h"

#include <cmath>

#include "engine/quad.h"
#include "engine/catalogue.h"

namespace velto::engine {

namespace {

// A term as the interactive program's evaluation forms it: the single value
// of the function at the single value of x.
float SingleTerm(const FormulaTerm& t, float x) {
  // The power is formed in double and rounded to single once.
  if (t.function == 0)
    return static_cast<float>(std::pow(static_cast<double>(x), t.power));
  return FOFX(x, t.function);
}

}  // namespace

double EvaluateFormula(const Formula& f, const std::vector<double>& x) {
  if (f.single) {
    return SingleSum(
        static_cast<int>(f.terms.size()),
        [&f](int k) { return static_cast<float>(f.coef[static_cast<size_t>(k)]); },
        [&f, &x](int k) {
          const FormulaTerm& t = f.terms[static_cast<size_t>(k)];
          // Returns before x is indexed, so a constant term reads no element of x.
          if (t.column == 0 || t.function == 1) return 1.0f;
          return SingleTerm(t, static_cast<float>(x[static_cast<size_t>(t.column)]));
        });
  }
  return static_cast<double>(
      WideValue(f, [&x](int c) { return static_cast<Quad>(x[static_cast<size_t>(c)]); }));
}

// Maps a small integer power to its catalogue number, so both ways of writing the same term give
// one name.
std::string TermName(const FormulaTerm& t) {
  int n = t.function;
  if (n == 0) {
    const int k = t.power;
    // Powers 0 to 9 are functions 1 to 10, so power 2 gives 3; powers -1 to -9 are functions 11 to
    // 19, so -1 gives 10 + 1 = 11.
    if (k >= 0 && k <= 9) n = k + 1;
    else if (k >= -9 && k < 0) n = 10 - k;
    else if (k > 0) return "X**" + std::to_string(k);
    else return "X**(" + std::to_string(k) + ")";
  }
  // Keeps a number outside the catalogue from reaching FUNNAM.
  if (n < 1 || n > kFunctions) return "?";
  std::string name(FUNNAM(n));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace velto::engine
