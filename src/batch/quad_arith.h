// SPDX-License-Identifier: MIT
// Quadruple-precision addition and multiplication of normal numbers in
// 128-bit integers, for the reader's running sums: the same bits as the
// soft-float library's a + b and a * b (IEEE, round to nearest, ties to
// even), without its call and unpacking. Where an operand or the result
// is zero, subnormal, infinite or NaN, or the result would overflow, they
// call the library.
#ifndef VELTO_BATCH_QUAD_ARITH_H_
#define VELTO_BATCH_QUAD_ARITH_H_

#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/quad.h"

namespace velto::batch {

namespace quad_arith {

__extension__ typedef unsigned __int128 U128;
constexpr U128 kOne = 1;
constexpr U128 kFraction = (kOne << 112) - 1;

inline U128 Bits(engine::Quad x) {
  U128 b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline engine::Quad FromBits(U128 b) {
  engine::Quad x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}
inline int Exponent(U128 b) { return static_cast<int>((b >> 112) & 0x7FFF); }

// sig (116 bits: the 113 of the significand, then a guard, a round and a
// sticky bit, 2^115 <= sig < 2^116) rounded, with its sign and biased
// exponent; false when the result is not normal.
inline bool Round(U128 sign, int exp, U128 sig, U128* out) {
  const unsigned low = static_cast<unsigned>(sig & 7);
  sig >>= 3;
  if (low > 4 || (low == 4 && (sig & 1) != 0)) {
    if (++sig == kOne << 113) {
      sig >>= 1;
      ++exp;
    }
  }
  if (exp <= 0 || exp >= 0x7FFF) return false;
  *out = sign | (static_cast<U128>(exp) << 112) | (sig & kFraction);
  return true;
}

}  // namespace quad_arith

inline engine::Quad AddQuad(engine::Quad a, engine::Quad b) {
  using namespace quad_arith;
  U128 x = Bits(a);
  U128 y = Bits(b);
  int ex = Exponent(x);
  int ey = Exponent(y);
  if (ex == 0 || ey == 0 || ex == 0x7FFF || ey == 0x7FFF) return a + b;
  if ((x & ~(kOne << 127)) < (y & ~(kOne << 127))) {  // x the larger in magnitude
    std::swap(x, y);
    std::swap(ex, ey);
  }
  const U128 sign = x & (kOne << 127);
  U128 mx = ((x & kFraction) | (kOne << 112)) << 3;
  U128 my = ((y & kFraction) | (kOne << 112)) << 3;
  const int d = ex - ey;
  if (d >= 116) {
    my = 1;  // sticky alone
  } else if (d > 0) {
    const bool sticky = (my & ((kOne << d) - 1)) != 0;
    my = (my >> d) | static_cast<U128>(sticky);
  }
  U128 out;
  if ((x ^ y) >> 127 == 0) {
    U128 m = mx + my;
    if (m >> 116 != 0) {
      m = (m >> 1) | (m & 1);
      ++ex;
    }
    if (Round(sign, ex, m, &out)) return FromBits(out);
  } else {
    U128 m = mx - my;
    if (m == 0) return a + b;  // an exact zero
    while (m >> 115 == 0) {  // more than one shift only where my was exact
      m <<= 1;
      --ex;
    }
    if (Round(sign, ex, m, &out)) return FromBits(out);
  }
  return a + b;
}

inline engine::Quad MulQuad(engine::Quad a, engine::Quad b) {
  using namespace quad_arith;
  const U128 x = Bits(a);
  const U128 y = Bits(b);
  const int ex = Exponent(x);
  const int ey = Exponent(y);
  if (ex == 0 || ey == 0 || ex == 0x7FFF || ey == 0x7FFF) return a * b;
  const U128 mx = (x & kFraction) | (kOne << 112);
  const U128 my = (y & kFraction) | (kOne << 112);
  // The 226-bit product in four 64-bit words.
  const uint64_t x0 = static_cast<uint64_t>(mx), x1 = static_cast<uint64_t>(mx >> 64);
  const uint64_t y0 = static_cast<uint64_t>(my), y1 = static_cast<uint64_t>(my >> 64);
  const U128 p00 = static_cast<U128>(x0) * y0;
  const U128 p01 = static_cast<U128>(x0) * y1;
  const U128 p10 = static_cast<U128>(x1) * y0;
  const U128 p11 = static_cast<U128>(x1) * y1;
  const U128 mid = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
  const uint64_t w0 = static_cast<uint64_t>(p00);
  const uint64_t w1 = static_cast<uint64_t>(mid);
  const U128 hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);  // bits 128..225
  // The product is 2^224 <= p < 2^226: keep 116 bits from its leading one,
  // the rest as the sticky bit.
  const int top = (hi >> 97) != 0 ? 225 : 224;
  // The bits below top - 115 (109 or 110 of them) are w0 and the low bits
  // of w1: 18 or 19 of w1's bits are kept under hi's.
  const int keep = 128 - (top - 115);
  const bool sticky = w0 != 0 || (w1 & ((uint64_t{1} << (64 - keep)) - 1)) != 0;
  const U128 m = (hi << keep) | (w1 >> (64 - keep)) | static_cast<U128>(sticky);
  const int exp = ex + ey - 16383 + (top - 224);
  U128 out;
  if (Round((x ^ y) & (kOne << 127), exp, m, &out)) return FromBits(out);
  return a * b;
}

}  // namespace velto::batch

#endif  // VELTO_BATCH_QUAD_ARITH_H_
