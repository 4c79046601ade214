// SPDX-License-Identifier: MIT
// The catalogue's functions and the integer powers in the batch program's
// quadruple precision (Quad, IEEE binary128: engine/quad_math.h).
//
// FofxQ(x, n): function n (1..60) of the catalogue at x, the expressions of
// engine/catalogue_formula.h in quadruple precision (the exact exponents:
// 1/3 is one third, not its single value), the sines and cosines of k x
// with the rounding error of k x taken in to first order; outside 1..60 it
// gives NaN. PowQ(x, k): x**k for an integer k, by repeated squaring
// (1/x**|k| for k < 0), so 0**(-k) is an infinity.
// FofxFastQ(x, n): FofxQ with its logarithms through double-double
// (dd_math.h): relative errors of about 1E-32 instead of the library's last
// bit, two to three times faster; the extended fit's basis values.
//
// SuitQ(xmin, xmax, n): the catalogue's suitability rule for function n
// (1..60) on a range held in quadruple precision. The rules are those of
// the single-precision catalogue, applied to the range rounded to the
// nearest single values (beyond the single range: an infinity), as the
// interactive program stores a decimal it reads, so the same data file is
// judged the same way by both programs. The conditions on the side of zero
// (xmin >= 0, xmin > 0, xmin * xmax > 0) are also required of the range
// itself, so that rounding never admits a value where the function is
// undefined (-1E-50 rounds to -0.0). n outside 1..60 or a NaN limit gives
// false.
// SuitTermQ(xmin, xmax, term): the same for a FormulaTerm: function 1..60 as
// SuitQ; function 0 (the integer power X**power, power -20..20): the
// catalogue's rule for that power when |power| <= 9 (functions 1..19),
// otherwise a positive power is always suitable and a negative one when
// the range lies wholly on one side of zero (xmin * xmax > 0); a power
// outside -20..20 is not suitable.
//
// MulQ(a, b): a * b, the library's product bit for bit (rounded once to the
// nearest, ties to even), formed inline from the 113-bit significands
// where both factors and the product are normal, by the library otherwise.
// PowQ and the extended fit's sums of products use it.
#ifndef VELTO_ENGINE_QUAD_H_
#define VELTO_ENGINE_QUAD_H_

#include <array>
#include <bit>
#include <cstdint>

#include "engine/quad_math.h"

namespace velto::engine {

inline Quad MulQ(Quad a, Quad b) {
  const auto wa = std::bit_cast<std::array<std::uint64_t, 2>>(a);
  const auto wb = std::bit_cast<std::array<std::uint64_t, 2>>(b);
  const int ea = static_cast<int>((wa[1] >> 48) & 0x7fff);
  const int eb = static_cast<int>((wb[1] >> 48) & 0x7fff);
  if (ea == 0 || eb == 0 || ea == 0x7fff || eb == 0x7fff) return a * b;
  __extension__ using U128 = unsigned __int128;
  constexpr std::uint64_t kTop = 0xffffffffffffULL;
  const std::uint64_t a1 = (wa[1] & kTop) | (1ULL << 48), a0 = wa[0];
  const std::uint64_t b1 = (wb[1] & kTop) | (1ULL << 48), b0 = wb[0];
  // The 226-bit product of the significands: high * 2^128 + low.
  const U128 ll = static_cast<U128>(a0) * b0;
  const U128 mid = static_cast<U128>(a1) * b0 + static_cast<U128>(a0) * b1;  // below 2^114
  const U128 low = ll + (mid << 64);
  const U128 high = static_cast<U128>(a1) * b1 + (mid >> 64) + (low < ll ? 1 : 0);
  const int s = (high >> 97) != 0 ? 113 : 112;  // the product's bits beyond 113
  U128 sig = (high << (128 - s)) | (low >> s);
  const U128 rest = low & ((static_cast<U128>(1) << s) - 1);
  const U128 half = static_cast<U128>(1) << (s - 1);
  int e = ea + eb - 16383 + (s - 112);
  if (rest > half || (rest == half && (sig & 1) != 0)) {
    ++sig;
    if ((sig >> 113) != 0) {
      sig >>= 1;
      ++e;
    }
  }
  if (e <= 0 || e >= 0x7fff) return a * b;  // subnormal, zero or overflow
  const std::uint64_t sign = (wa[1] ^ wb[1]) & (1ULL << 63);
  const std::array<std::uint64_t, 2> w = {
      static_cast<std::uint64_t>(sig),
      sign | (static_cast<std::uint64_t>(e) << 48) | (static_cast<std::uint64_t>(sig >> 64) & kTop)};
  return std::bit_cast<Quad>(w);
}

Quad FofxQ(Quad x, int n);
Quad FofxFastQ(Quad x, int n);
Quad PowQ(Quad x, int k);
bool SuitQ(Quad xmin, Quad xmax, int n);

struct FormulaTerm;
bool SuitTermQ(Quad xmin, Quad xmax, const FormulaTerm& term);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_QUAD_H_
