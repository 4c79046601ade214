// SPDX-License-Identifier: MIT
#include "engine/quad.h"

#include <cfloat>
#include <limits>

#include "engine/formula.h"
#include "engine/int_power.h"
#include "engine/catalogue.h"
#include "engine/catalogue_formula.h"
#include "engine/dd_math.h"
#include "engine/quad_math.h"

namespace velto::engine {

namespace {

// A quadruple whose products are MulQ's (the library's bits, faster), for
// the catalogue's formulas and the integer powers.
struct QuadF {
  Quad v;
  QuadF() = default;
  QuadF(Quad q) : v(q) {}  // NOLINT: the same value
  QuadF(int i) : v(i) {}   // NOLINT: the same value
};
inline QuadF operator*(QuadF a, QuadF b) { return MulQ(a.v, b.v); }
inline QuadF& operator*=(QuadF& a, QuadF b) { return a = a * b; }
inline QuadF operator/(QuadF a, QuadF b) { return a.v / b.v; }
inline QuadF operator-(QuadF a) { return -a.v; }
inline bool operator<(QuadF a, QuadF b) { return a.v < b.v; }

}  // namespace

Quad PowQ(Quad x, int k) { return IntPower(QuadF(x), k).v; }

namespace {

struct QuadMath {
  using T = Quad;
  static Quad Sqrt(Quad x) { return sqrtq(x); }
  static Quad Cbrt(Quad x) { return cbrtq(x); }
  static Quad Log(Quad x) { return logq(x); }
  static Quad Exp(Quad x) { return expq(x); }
  static Quad Nan() { return nanq(""); }
  // k*x rounds; its rounding error e (exact through the fused multiply-add)
  // enters to first order: sin(a + e) = sin a + e cos a.
  static Quad Trig(Quad k, Quad x, bool sine) {
    const Quad a = k * x;
    const Quad e = fmaq(k, x, -a);
    return sine ? sinq(a) + e * cosq(a) : cosq(a) - e * sinq(a);
  }
};

}  // namespace

Quad FofxQ(Quad x, int n) { return CatalogueFormula<QuadMath>(x, n); }

namespace {

// The same arithmetic with the logarithm through double-double (dd_math.h)
// and the products through MulQ.
struct FastQuadMath {
  using T = QuadF;
  static QuadF Sqrt(QuadF x) { return QuadMath::Sqrt(x.v); }
  static QuadF Cbrt(QuadF x) { return QuadMath::Cbrt(x.v); }
  static QuadF Log(QuadF x) { return LogViaDD(x.v); }
  static QuadF Exp(QuadF x) { return QuadMath::Exp(x.v); }
  static QuadF Nan() { return QuadMath::Nan(); }
  static QuadF Trig(QuadF k, QuadF x, bool sine) { return QuadMath::Trig(k.v, x.v, sine); }
};

}  // namespace

Quad FofxFastQ(Quad x, int n) { return CatalogueFormula<FastQuadMath>(x, n).v; }

namespace {

// The single value nearest to x; beyond the single range an infinity of
// x's sign (the conversion itself is left undefined there).
float NearestSingle(Quad x) {
  if (x > static_cast<Quad>(FLT_MAX)) return std::numeric_limits<float>::infinity();
  if (x < -static_cast<Quad>(FLT_MAX)) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(x);
}

// The rule on the side of zero that function n needs of the range itself,
// from its catalogue rule.
bool ZeroSide(Quad xmin, Quad xmax, int n) {
  switch (SuitRuleOf(n)) {
    case SuitRule::kNegativePower: return xmin * xmax > 0;
    case SuitRule::kPositive:
    case SuitRule::kExponentialPositive: return xmin > 0;
    case SuitRule::kNonNegative: return xmin >= 0;
    default: return true;
  }
}

}  // namespace

bool SuitQ(Quad xmin, Quad xmax, int n) {
  if (n == 1) return true;
  if (n < 1 || n > kFunctions) return false;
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
