// SPDX-License-Identifier: MIT
// Two extended policies for the engine's templates (arithmetic.h), for the
// engine's tests and the benchmarks of the interactive program's rules in
// wider arithmetic: no program uses them (velto-fit's extended precision
// fits by ext_fit.h and runs the forward rules in double,
// batch/double_policy.h).
//
// Extended: Quad stored and formed (Stored = Wide = Quad), so Widen and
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
// bench/extended_bench.cc measures both against single precision.
#ifndef VELTO_TESTS_ENGINE_EXTENDED_POLICIES_H_
#define VELTO_TESTS_ENGINE_EXTENDED_POLICIES_H_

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

#endif  // VELTO_TESTS_ENGINE_EXTENDED_POLICIES_H_
