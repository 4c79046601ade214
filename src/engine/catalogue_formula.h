// SPDX-License-Identifier: MIT
// The catalogue's functions as expressions in an arithmetic wider than the
// interactive program's: the quadruple precision of the batch program
// (FofxQ, engine/quad.h) and the double precision in which it runs the
// forward rules (FofxD, batch/double_policy.h) take their values from here.
//
// CatalogueFormula<M>(x, n): function n (1..kFunctions) at x with the exact
// mathematical exponents (1/3 is one third, not its single value): the
// integer powers by IntPower, the real powers by square and cube roots (no
// value below zero: NaN), the logarithms and exponentials as FOFX writes
// them, and the sines and cosines of k x by M::Trig; NaN outside
// 1..kFunctions. M gives the type T and the functions Sqrt, Cbrt, Log, Exp,
// Trig(k, x, sine) and Nan. The same M gives the same bits at every call.
#ifndef VELTO_ENGINE_CATALOGUE_FORMULA_H_
#define VELTO_ENGINE_CATALOGUE_FORMULA_H_

#include "engine/int_power.h"
#include "engine/limits.h"

namespace velto::engine {

template <class M>
typename M::T CatalogueFormula(typename M::T x, int n) {
  using T = typename M::T;
  const T one = 1;
  if (n >= 1 && n <= 10) return IntPower(x, n - 1);
  if (n >= 11 && n <= 19) return IntPower(x, 10 - n);
  if (n >= 22 && n <= 31 && x < 0) return M::Nan();
  switch (n) {
    case 20: return M::Log(x);
    case 21: return x * M::Log(x);
    case 22: return M::Sqrt(M::Sqrt(x));
    case 23: return M::Cbrt(x);
    case 24: return M::Sqrt(x);
    case 25: { const T c = M::Cbrt(x); return c * c; }
    case 26: { const T r = M::Sqrt(M::Sqrt(x)); return r * r * r; }
    case 27: return one / M::Sqrt(M::Sqrt(x));
    case 28: return one / M::Cbrt(x);
    case 29: return one / M::Sqrt(x);
    case 30: { const T c = M::Cbrt(x); return one / (c * c); }
    case 31: { const T r = M::Sqrt(M::Sqrt(x)); return one / (r * r * r); }
    case 32: return M::Exp(x);
    case 33: return x * M::Exp(x);
    case 34: return M::Exp(x) / x;
    case 35: return M::Exp(one / x);
    case 36: return x * M::Exp(one / x);
    case 37: return M::Exp(one / x) / x;
    case 38: return M::Exp(-x);
    case 39: return x * M::Exp(-x);
    case 40: return M::Exp(-x) / x;
    default: break;
  }
  if (IsTrig(n)) return M::Trig(static_cast<T>(TrigMultiple(n)), x, IsSine(n));
  return M::Nan();
}

}  // namespace velto::engine

#endif  // VELTO_ENGINE_CATALOGUE_FORMULA_H_
