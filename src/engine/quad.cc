#include "engine/quad.h"

#include <cfloat>
#include <limits>

#include "engine/formula.h"
#include "engine/int_power.h"
#include "engine/catalogue.h"
#include "engine/quad_math.h"

namespace velto::engine {

Quad PowQ(Quad x, int k) { return IntPower(x, k); }

Quad FofxQ(Quad x, int n) {
  if (n >= 1 && n <= 10) return PowQ(x, n - 1);
  if (n >= 11 && n <= 19) return PowQ(x, 10 - n);
  // The real powers follow the library power: no value below zero.
  if (n >= 22 && n <= 31 && x < 0) return nanq("");
  switch (n) {
    case 20: return logq(x);
    case 21: return x * logq(x);
    case 22: return sqrtq(sqrtq(x));
    case 23: return cbrtq(x);
    case 24: return sqrtq(x);
    case 25: { const Quad c = cbrtq(x); return c * c; }
    case 26: { const Quad r = sqrtq(sqrtq(x)); return r * r * r; }
    case 27: return 1 / sqrtq(sqrtq(x));
    case 28: return 1 / cbrtq(x);
    case 29: return 1 / sqrtq(x);
    case 30: { const Quad c = cbrtq(x); return 1 / (c * c); }
    case 31: { const Quad r = sqrtq(sqrtq(x)); return 1 / (r * r * r); }
    case 32: return expq(x);
    case 33: return x * expq(x);
    case 34: return expq(x) / x;
    case 35: return expq(1 / x);
    case 36: return x * expq(1 / x);
    case 37: return expq(1 / x) / x;
    case 38: return expq(-x);
    case 39: return x * expq(-x);
    case 40: return expq(-x) / x;
    default: break;
  }
  if (n >= 41 && n <= 60) {
    // k*x rounds; its rounding error e (exact through the fused
    // multiply-add) enters to first order: sin(a + e) = sin a + e cos a.
    const Quad k = static_cast<Quad>(n <= 50 ? n - 40 : n - 50);
    const Quad a = k * x;
    const Quad e = fmaq(k, x, -a);
    if (n <= 50) return sinq(a) + e * cosq(a);
    return cosq(a) - e * sinq(a);
  }
  return nanq("");
}

namespace {

// The single value nearest to x; beyond the single range an infinity of
// x's sign (the conversion itself is left undefined there).
float NearestSingle(Quad x) {
  if (x > static_cast<Quad>(FLT_MAX)) return std::numeric_limits<float>::infinity();
  if (x < -static_cast<Quad>(FLT_MAX)) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(x);
}

// The rule on the side of zero that function n needs of the range itself.
bool ZeroSide(Quad xmin, Quad xmax, int n) {
  if (n >= 11 && n <= 19) return xmin * xmax > 0;
  if (n == 20 || n == 21 || (n >= 27 && n <= 31)) return xmin > 0;
  if (n >= 22 && n <= 26) return xmin >= 0;
  if ((n >= 34 && n <= 37) || n == 40) return xmin > 0;
  return true;
}

}  // namespace

bool SuitQ(Quad xmin, Quad xmax, int n) {
  if (n == 1) return true;
  if (n < 1 || n > 60) return false;
  if (xmin != xmin || xmax != xmax) return false;
  return ZeroSide(xmin, xmax, n) &&
         SUIT(NearestSingle(xmin), NearestSingle(xmax), n);
}

bool SuitTermQ(Quad xmin, Quad xmax, const FormulaTerm& term) {
  if (term.function != 0) return SuitQ(xmin, xmax, term.function);
  const int k = term.power;
  if (k < -20 || k > 20) return false;
  if (k == 0) return true;
  if (k >= 1 && k <= 9) return SuitQ(xmin, xmax, k + 1);
  if (k >= -9 && k <= -1) return SuitQ(xmin, xmax, 10 - k);
  if (xmin != xmin || xmax != xmax) return false;
  return k > 0 || xmin * xmax > 0;
}

}  // namespace velto::engine
