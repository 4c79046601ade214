// SPDX-License-Identifier: MIT
// The running sums of the integer powers of four variables side by side,
// the powers formed point by point in registers and never stored.
//
// The four variables lie interleaved, xq[i * kPowerLanes + v] lane v's value
// at point i. For lane v and exponent e (1..9 and -1..-9) the value at
// point i is p = IntPower(x, e) (engine/int_power.h: the squares x^2,
// x^4, x^8 and the products of them in IntPower's order, 1 / x^|e| for the
// reciprocals), times scale[i] when scale is given. Each sum is carried on
// from the value it holds on entry over the points i = 0..m-1 in order:
//   with resid:     s = s + resid[i] * p
//   without resid:  s = s + p * p
// each product and sum in double and without fused multiply-adds, so that
// the sums are bit for bit those of the same loop over the stored values.
// sums[k * kPowerLanes + v] holds exponent k + 1 for k = 0..8 and -(k - 8)
// for k = 9..17. Only the sums of the asked kinds (positive exponents,
// the first four reciprocals, the others) are touched. The same bits on every processor: a build for
// processors with AVX runs the same IEEE operations, wider, as
// engine/cpu_features.h says.
#ifndef VELTO_ENGINE_POWER_SUMS_H_
#define VELTO_ENGINE_POWER_SUMS_H_

#include <cstddef>

namespace velto::engine {

// Variables a call takes side by side.
constexpr int kPowerLanes = 4;
// Exponents 1..9 and -1..-9.
constexpr int kPowerExponents = 18;

struct PowerKinds {
  bool positive = true;         // exponents 1..9
  bool reciprocal_low = true;   // exponents -1..-4
  bool reciprocal_high = true;  // exponents -5..-9
};

// xq holds m * kPowerLanes values; resid and scale may be null; sums holds
// kPowerExponents * kPowerLanes.
void PowerSums(const double* xq, std::ptrdiff_t m, const double* resid, const double* scale,
               PowerKinds kinds, double* sums);

// The index into sums' rows of exponent e (1..9, -1..-9).
constexpr int PowerRow(int e) { return e > 0 ? e - 1 : 8 - e; }

}  // namespace velto::engine

#endif  // VELTO_ENGINE_POWER_SUMS_H_
