// SPDX-License-Identifier: MIT
// The single-precision rule of the fitting, said once.
//
// Stored values are IEEE single precision (float). Every product and every
// sum is formed in double precision and rounded to single once, when it is
// stored; a running sum is rounded after each addition. Rounding is IEEE
// round-to-nearest-even: a double beyond the single range rounds to the
// infinity of its sign (a value within half a unit in the last place of
// the largest float rounds to that float), a NaN stays a NaN. No long
// double, no fused multiply-add (the build sets -ffp-contract=off).
//
// Widen(x): the float as a double, exactly. Round(x): the double rounded to
// float, as above. AddProduct(s, a, b): s + a * b, the product and the sum
// in double, rounded once. These are the only steps the code spells.
#ifndef VELTO_ENGINE_PRECISION_H_
#define VELTO_ENGINE_PRECISION_H_

#include <limits>

namespace velto::engine {

static_assert(std::numeric_limits<float>::is_iec559 &&
                  std::numeric_limits<float>::digits == 24 &&
                  std::numeric_limits<float>::has_infinity,
              "stored values are IEEE single precision");
static_assert(std::numeric_limits<double>::is_iec559 &&
                  std::numeric_limits<double>::digits == 53,
              "products and sums are formed in IEEE double precision");
static_assert(std::numeric_limits<float>::round_style == std::round_to_nearest,
              "a double is rounded to the nearest float");

constexpr double Widen(float x) { return x; }

// With IEEE floats every double lies between two adjacent floats, the
// infinities included, so the conversion is defined for every value.
constexpr float Round(double x) { return static_cast<float>(x); }

constexpr float AddProduct(float s, float a, float b) {
  return Round(Widen(s) + Widen(a) * Widen(b));
}

}  // namespace velto::engine

#endif  // VELTO_ENGINE_PRECISION_H_
