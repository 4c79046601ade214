#include "engine/formula.h"

#include <cmath>

#include "engine/quad.h"
#include "engine/catalogue.h"

namespace velto::engine {

namespace {

// A term as the interactive program's evaluation forms it: the single value
// of the function at the single value of x.
float SingleTerm(const FormulaTerm& t, float x) {
  if (t.function == 0)
    return static_cast<float>(std::pow(static_cast<double>(x), t.power));
  return FOFX(x, t.function);
}

}  // namespace

double EvaluateFormula(const Formula& f, const std::vector<double>& x) {
  if (f.single) {
    float sum = 0.0f;
    for (size_t k = 0; k < f.terms.size(); ++k) {
      const FormulaTerm& t = f.terms[k];
      const double c = static_cast<float>(f.coef[k]);
      if (t.column == 0 || t.function == 1) {
        sum = static_cast<float>(c + static_cast<double>(sum));
        continue;
      }
      const float v = SingleTerm(t, static_cast<float>(x[static_cast<size_t>(t.column)]));
      sum = static_cast<float>(c * static_cast<double>(v) + static_cast<double>(sum));
    }
    return sum;
  }
  Quad sum = 0;
  for (size_t k = 0; k < f.terms.size(); ++k) {
    const FormulaTerm& t = f.terms[k];
    const Quad c = f.coef[k];
    if (t.column == 0 || t.function == 1) {
      sum += c;
      continue;
    }
    const Quad v = x[static_cast<size_t>(t.column)];
    sum += c * (t.function == 0 ? PowQ(v, t.power) : FofxQ(v, t.function));
  }
  return static_cast<double>(sum);
}

std::string TermName(const FormulaTerm& t) {
  int n = t.function;
  if (n == 0) {
    const int k = t.power;
    if (k >= 0 && k <= 9) n = k + 1;
    else if (k >= -9 && k < 0) n = 10 - k;
    else if (k > 0) return "X**" + std::to_string(k);
    else return "X**(" + std::to_string(k) + ")";
  }
  if (n < 1 || n > 60) return "?";
  std::string name(FUNNAM(n));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace velto::engine
