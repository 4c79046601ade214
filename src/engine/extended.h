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
#ifndef VELTO_ENGINE_EXTENDED_H_
#define VELTO_ENGINE_EXTENDED_H_

#include "engine/arithmetic.h"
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

}  // namespace velto::engine

#endif  // VELTO_ENGINE_EXTENDED_H_
