// The engine's arithmetic in quadruple precision: the policy for the
// engine's templates (arithmetic.h) with which the batch program runs the
// interactive program's rules (the forward selection, its fits and figures)
// in its extended precision.
//
// Extended: __float128 stored and formed (Stored = Wide = Quad), so Widen and
// Round are the identity and AddProduct is s + a * b in quadruple precision,
// rounded once per operation; Basis is the quadruple catalogue FofxQ, with
// the exact exponents (1/3 is one third). The rules' constants (the 1.0E-19
// start of a score's sum of squares, the limits of compactness and
// F-value, the exact-fit residual) are the single values widened.
//
// DoubleDouble: the same rules with double-double stored and formed
// (double_double.h: 106 bits, about 1E-31), the basis values those of FofxQ
// rounded to double-double. The products and sums cost a few double
// operations instead of the library's software quadruple arithmetic; the
// basis values still come from the quadruple catalogue.
// Measured on the interactive worst case (500 points, 8 variables, 20
// terms, one thread; bench/extended_bench.cc): single 4.2 ms, Extended
// 238 ms (55 times), DoubleDouble 101 ms (24 times), most of it the
// quadruple catalogue's 160,000 basis values.
#ifndef VELTO_ENGINE_EXTENDED_H_
#define VELTO_ENGINE_EXTENDED_H_

#include <cmath>

#include "engine/arithmetic.h"
#include "engine/double_double.h"
#include "engine/quad.h"

namespace velto::engine {

struct Extended {
  using Stored = Quad;
  using Wide = Quad;
  static Quad Widen(Quad x) { return x; }
  static Quad Round(Quad x) { return x; }
  static Quad AddProduct(Quad s, Quad a, Quad b) { return s + a * b; }
  static Quad Basis(Quad x, int n) { return FofxQ(x, n); }
  static bool Finite(Quad x) { return x == x && x - x == 0; }
};
static_assert(Arithmetic<Extended>);

struct DoubleDouble {
  using Stored = DD;
  using Wide = DD;
  static DD Widen(DD x) { return x; }
  static DD Round(DD x) { return x; }
  static DD AddProduct(DD s, DD a, DD b) { return s + a * b; }
  static DD Basis(DD x, int n) { return DD::FromQuad(FofxQ(x.ToQuad(), n)); }
  static bool Finite(DD x) { return std::isfinite(x.hi) && std::isfinite(x.lo); }
};
static_assert(Arithmetic<DoubleDouble>);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_EXTENDED_H_
