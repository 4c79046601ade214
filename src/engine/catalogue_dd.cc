// SPDX-License-Identifier: MIT
#include "engine/catalogue_dd.h"

#include <cmath>
#include <limits>

#include "engine/catalogue_formula.h"

namespace velto::engine {

namespace {

// The arithmetic of CatalogueFormula for the algebraic functions alone:
// FofxDd leaves the logarithms, sines and cosines to FofxQ before
// CatalogueFormula is reached, so Log and Trig are never called and give
// NaN.
struct DdMath {
  using T = DD;
  static DD Sqrt(DD x) { return velto::engine::Sqrt(x); }
  // Two Newton steps for c^3 = x from the double's cube root (the first
  // leaves an error of about the square of the double's, the second takes
  // it below the double-double's rounding).
  static DD Cbrt(DD x) {
    DD c(std::cbrt(x.hi));
    for (int step = 0; step < 2; ++step) {
      const DD c2 = c * c;
      c = c + (x - c2 * c) / (DD(3.0) * c2);
    }
    return c;
  }
  static DD Nan() { return DD(std::numeric_limits<double>::quiet_NaN()); }
  static DD Log(DD) { return Nan(); }
  // e^a for |a| <= kExpLimit: a = k ln 2 + r with ln 2 in three parts (the
  // first two products exact), e^(r / 2^9) - 1 by its series, squared back
  // nine times as (1 + t)^2 - 1 = t (t + 2), which keeps t's relative error.
  static DD Exp(DD a) {
    static const DD* const coef = [] {
      static DD c[14];
      Quad f = 1;
      for (int i = 0; i < 14; ++i) {
        f *= i + 1;
        c[i] = DD::FromQuad(1 / f);  // 1 / (i + 1)!
      }
      return c;
    }();
    constexpr double kL1 = 0x1.62e42fefa39efp-1;
    constexpr double kL2 = 0x1.abc9e3b39803fp-56;
    constexpr double kL3 = 0x1.7b57a079a1934p-111;
    const double k = std::nearbyint(a.hi / kL1);
    DD r = a - dd_detail::TwoProd(k, kL1);
    r = r - dd_detail::TwoProd(k, kL2);
    r = r - DD(k * kL3);
    const DD s(std::ldexp(r.hi, -9), std::ldexp(r.lo, -9));
    DD t = coef[13];
    for (int i = 12; i >= 0; --i) t = coef[i] + s * t;
    t = s * t;
    for (int i = 0; i < 9; ++i) t = t * (t + DD(2.0));
    const DD e = t + DD(1.0);
    const int ik = static_cast<int>(k);
    return DD(std::ldexp(e.hi, ik), std::ldexp(e.lo, ik));
  }
  static DD Trig(DD, DD, bool) { return Nan(); }
};

// The largest argument of the exponentials formed in double-double: their
// values stay well inside the double range.
constexpr double kExpLimit = 600.0;

bool Algebraic(int n) { return (n >= 1 && n <= 19) || (n >= 22 && n <= 31); }

// Whether function n has a double-double form at x (2^-40 <= |x| <= 2^40).
bool HasForm(Quad x, int n) {
  if (Algebraic(n)) return true;
  if (n >= 32 && n <= 40) {
    const Quad arg = n >= 35 && n <= 37 ? 1 / x : x;
    return arg <= kExpLimit && arg >= -kExpLimit;
  }
  return false;
}

}  // namespace

bool FofxDd(Quad x, int n, DD* value) {
  const Quad a = x < 0 ? -x : x;
  if (!(a >= ldexpq(1, -40) && a <= ldexpq(1, 40)) || !HasForm(x, n)) return false;
  *value = CatalogueFormula<DdMath>(DD::FromQuad(x), n);
  return true;
}

}  // namespace velto::engine
