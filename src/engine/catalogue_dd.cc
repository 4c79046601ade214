#include "engine/catalogue_dd.h"

#include <cmath>
#include <limits>

#include "engine/catalogue_formula.h"

namespace velto::engine {

namespace {

// The arithmetic of CatalogueFormula for the algebraic functions alone:
// FofxDd leaves the logarithms, exponentials, sines and cosines to FofxQ
// before CatalogueFormula is reached, so Log, Exp and Trig are never called
// and give NaN.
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
  static DD Exp(DD) { return Nan(); }
  static DD Trig(DD, DD, bool) { return Nan(); }
};

bool Algebraic(int n) { return (n >= 1 && n <= 19) || (n >= 22 && n <= 31); }

}  // namespace

bool FofxDd(Quad x, int n, DD* value) {
  const Quad a = x < 0 ? -x : x;
  if (!Algebraic(n) || !(a >= ldexpq(1, -40) && a <= ldexpq(1, 40))) return false;
  *value = CatalogueFormula<DdMath>(DD::FromQuad(x), n);
  return true;
}

}  // namespace velto::engine
