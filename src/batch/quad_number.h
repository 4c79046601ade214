// SPDX-License-Identifier: MIT
// The extended value of a number the scanner read (input/scan_fields.h):
// the decimal number its text writes, rounded once to quadruple precision,
// where its single value is the scanner's digit-by-digit one.
//
// Short numbers (at most 19 significant digits, a decimal exponent within
// 48) take an exact path: the digits as a 64-bit integer and a power of ten
// are both exact in quadruple precision, so one multiplication or division
// rounds once, correctly. Others go through the library's correctly rounded
// conversion (strtoflt128, engine/quad_math.h).
// REQUIRES: field was found by a scan of line.
#ifndef VELTO_BATCH_QUAD_NUMBER_H_
#define VELTO_BATCH_QUAD_NUMBER_H_

#include <cstdint>
#include <cstring>

#include "engine/quad.h"
#include "input/scan_fields.h"

namespace velto::batch {

engine::Quad QuadOfField(const char* line, const ScanField& field);

// The number (-1)^negative * m * 10^e rounded once to quadruple precision,
// for |e| <= 48 (the exact path of QuadOfField). For |e| <= 27 it is formed
// in integers (ShortQuadOfDecimal below), else, or when those bits cannot
// decide the rounding, by one quadruple multiplication or division.
engine::Quad QuadOfDecimal(uint64_t m, int e, bool negative);

// The integer part of QuadOfDecimal, inline for the readers of rows, which
// store the result straight into its place: true with *out the rounded
// value for m = 0 and for |e| <= 27 (m * 5^e exactly, or m / 10^k from a
// 192-bit reciprocal whose error is bounded), false, with *out untouched,
// when e is beyond that or the reciprocal's bits cannot decide the
// rounding.
inline bool ShortQuadOfDecimal(uint64_t m, int e, bool negative, engine::Quad* out);

// The same through the library conversion alone: the path of the numbers
// that the exact path does not take, and the tests' reference for it.
engine::Quad QuadOfFieldSlow(const char* line, const ScanField& field);

namespace quad_detail {

__extension__ typedef unsigned __int128 U128;

// The integer path's reach: 5^27 < 2^63, so m * 5^e fits in 128 bits and
// 5^k in one 64-bit word.
constexpr int kMaxShortPower = 27;

// For k = 1..27, r[k] = ceil(2^(192 + d) / 5^k) in three 64-bit words (low
// first), d the position of the leading bit of 5^k: 2^191 < r[k] < 2^192;
// five[k] = 5^k.
struct Reciprocals {
  uint64_t r[kMaxShortPower + 1][3] = {};
  int shift[kMaxShortPower + 1] = {};  // 192 + d
  uint64_t five[kMaxShortPower + 1] = {};
};

constexpr Reciprocals MakeReciprocals() {
  Reciprocals t;
  uint64_t five = 1;
  t.five[0] = 1;
  for (int k = 1; k <= kMaxShortPower; ++k) {
    five *= 5;
    t.five[k] = five;
    int d = 63;
    while ((five >> d) == 0) --d;
    const int p = 192 + d;  // 2^p / 5^k by long division, word by word
    uint64_t num[4] = {0, 0, 0, 0};
    num[p / 64] = uint64_t{1} << (p % 64);
    uint64_t q[4] = {0, 0, 0, 0};
    U128 rem = 0;
    for (int i = 3; i >= 0; --i) {
      const U128 cur = (rem << 64) | num[i];
      q[i] = static_cast<uint64_t>(cur / five);
      rem = cur % five;
    }
    for (int i = 0; rem != 0 && i < 4; ++i)  // rounded up: 5^k never divides 2^p
      if (++q[i] != 0) break;
    t.r[k][0] = q[0];
    t.r[k][1] = q[1];
    t.r[k][2] = q[2];
    t.shift[k] = p;
  }
  return t;
}

inline constexpr Reciprocals kReciprocals = MakeReciprocals();

// The quadruple of sign, significand sig (2^112 <= sig < 2^113) and
// exponent exp, sig * 2^(exp - 112), stored at out as two 64-bit words
// (no trip through a vector register and the stack).
inline void StoreParts(bool negative, int exp, U128 sig, engine::Quad* out) {
  static_assert(sizeof(engine::Quad) == sizeof(U128), "binary128 fills its 16 bytes");
  const U128 bits = (static_cast<U128>(negative) << 127) |
                    (static_cast<U128>(exp + 16383) << 112) | (sig & ((U128{1} << 112) - 1));
  std::memcpy(out, &bits, sizeof bits);
}

inline int LeadingBit(U128 n) {
  const uint64_t hi = static_cast<uint64_t>(n >> 64);
  return hi != 0 ? 127 - __builtin_clzll(hi) : 63 - __builtin_clzll(static_cast<uint64_t>(n));
}

// n * 2^scale (n > 0) rounded once to quadruple precision: n is exact, so
// this is the correctly rounded value, ties to even.
inline void RoundInteger(bool negative, U128 n, int scale, engine::Quad* out) {
  int lead = LeadingBit(n);
  U128 sig;
  if (lead <= 112) {
    sig = n << (112 - lead);
  } else {
    const int s = lead - 112;
    sig = n >> s;
    const U128 rem = n & ((U128{1} << s) - 1);
    const U128 half = U128{1} << (s - 1);
    if (rem > half || (rem == half && (sig & 1) != 0)) {
      if (++sig == U128{1} << 113) {
        sig >>= 1;
        ++lead;
      }
    }
  }
  StoreParts(negative, lead + scale, sig, out);
}

// m / 10^k (m > 0, 1 <= k <= 27) rounded once, or false when the bits
// computed cannot decide the rounding. m / 10^k = m * 2^z * r[k] *
// 2^-(shift + k + z) less at most m * 2^z < 2^64 units of the 256-bit
// product: the product's bits below the significand decide the rounding
// unless they lie within 2^64 above one half. The quotient is never a tie
// (m / 5^k would need 114 bits), and a quotient that is exact in quadruple
// precision lies within 2^64 above a significand, where rounding down is
// right.
inline bool DivideByPower(bool negative, uint64_t m, int k, engine::Quad* out) {
  const int z = __builtin_clzll(m);
  const uint64_t mn = m << z;  // leading bit at 63
  const uint64_t* r = kReciprocals.r[k];
  const U128 t0 = static_cast<U128>(mn) * r[0];  // its low word never matters
  const U128 t1 = static_cast<U128>(mn) * r[1] + static_cast<uint64_t>(t0 >> 64);
  const uint64_t p1 = static_cast<uint64_t>(t1);
  const U128 t2 = static_cast<U128>(mn) * r[2] + static_cast<uint64_t>(t1 >> 64);
  // Bits 128..255 of the product in h1:h0, the leading bit 254 or 255, and
  // the s bits of h0 below the significand (14 or 15), all in 64-bit words.
  const uint64_t h0 = static_cast<uint64_t>(t2);
  const uint64_t h1 = static_cast<uint64_t>(t2 >> 64);
  const int top = static_cast<int>(h1 >> 63);
  const int s = 14 + top;
  uint64_t lo = (h0 >> s) | (h1 << (64 - s));
  uint64_t hi = h1 >> s;  // the significand's upper 49 bits
  const uint64_t rem = h0 & ((uint64_t{1} << s) - 1);
  const uint64_t half = uint64_t{1} << (s - 1);
  if (rem == half && p1 == 0) return false;  // within 2^64 above one half
  const uint64_t up = rem >= half;  // no branch: either way is as likely
  lo += up;
  hi += lo < up;
  int exp = 254 + top - kReciprocals.shift[k] - k - z;
  if (hi >> 49 != 0) {  // rounded up to 2^113
    hi >>= 1;
    ++exp;
  }
  const uint64_t upper = static_cast<uint64_t>(negative) << 63 |
                         static_cast<uint64_t>(exp + 16383) << 48 | (hi & ((uint64_t{1} << 48) - 1));
  const U128 bits = static_cast<U128>(upper) << 64 | lo;
  std::memcpy(out, &bits, sizeof bits);
  return true;
}

}  // namespace quad_detail

inline bool ShortQuadOfDecimal(uint64_t m, int e, bool negative, engine::Quad* out) {
  using quad_detail::U128;
  if (m == 0) {
    const U128 bits = static_cast<U128>(negative) << 127;
    std::memcpy(out, &bits, sizeof bits);
    return true;
  }
  if (e >= 0) {
    if (e > quad_detail::kMaxShortPower) return false;
    quad_detail::RoundInteger(negative, static_cast<U128>(m) * quad_detail::kReciprocals.five[e],
                              e, out);
    return true;
  }
  return -e <= quad_detail::kMaxShortPower && quad_detail::DivideByPower(negative, m, -e, out);
}

}  // namespace velto::batch

#endif  // VELTO_BATCH_QUAD_NUMBER_H_
