// SPDX-License-Identifier: MIT
#include "batch/quad_number.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/quad_math.h"

namespace velto::batch {

namespace {

using engine::Quad;

constexpr int kMaxExactPower = 48;  // 10^48 = 5^48 * 2^48 and 5^48 < 2^113

struct PowerTable {
  Quad p[kMaxExactPower + 1];
  PowerTable() {
    Quad x = 1;
    for (int i = 0; i <= kMaxExactPower; ++i, x *= 10) p[i] = x;
  }
};
const PowerTable kPowers;

__extension__ typedef unsigned __int128 U128;

// The short path's reach: 5^27 < 2^63, so m * 5^e fits in 128 bits and
// 5^k in one 64-bit word.
constexpr int kMaxShortPower = 27;

// For k = 1..27, R[k] = ceil(2^(192 + d) / 5^k) in three 64-bit words (low
// first), d the position of the leading bit of 5^k: 2^191 < R[k] < 2^192.
struct Reciprocals {
  uint64_t r[kMaxShortPower + 1][3] = {};
  int shift[kMaxShortPower + 1] = {};  // 192 + d
  Reciprocals() {
    uint64_t five = 1;
    for (int k = 1; k <= kMaxShortPower; ++k) {
      five *= 5;
      const int d = 63 - __builtin_clzll(five);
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
      r[k][0] = q[0];
      r[k][1] = q[1];
      r[k][2] = q[2];
      shift[k] = p;
    }
  }
};
const Reciprocals kReciprocals;

// The quadruple of sign, significand sig (2^112 <= sig < 2^113) and
// exponent exp: sig * 2^(exp - 112).
Quad FromParts(bool negative, int exp, U128 sig) {
  const U128 bits = (static_cast<U128>(negative) << 127) |
                    (static_cast<U128>(exp + 16383) << 112) | (sig & ((U128{1} << 112) - 1));
  Quad q;
  std::memcpy(&q, &bits, sizeof q);
  return q;
}

int LeadingBit(U128 n) {
  const uint64_t hi = static_cast<uint64_t>(n >> 64);
  return hi != 0 ? 127 - __builtin_clzll(hi) : 63 - __builtin_clzll(static_cast<uint64_t>(n));
}

// n * 2^scale (n > 0) rounded once to quadruple precision: n is exact, so
// this is the correctly rounded value, ties to even.
Quad RoundInteger(bool negative, U128 n, int scale) {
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
  return FromParts(negative, lead + scale, sig);
}

// m / 10^k (m > 0, 1 <= k <= 27) rounded once, or false when the bits
// computed cannot decide the rounding. m / 10^k = m * 2^z * R[k] *
// 2^-(shift + k + z) less at most m * 2^z < 2^64 units of the 256-bit
// product: the product's bits below the significand decide the rounding
// unless they lie within 2^64 above one half. The quotient is never a tie
// (m / 5^k would need 114 bits), and a quotient that is exact in quadruple
// precision lies within 2^64 above a significand, where rounding down is
// right.
bool DivideByPower(bool negative, uint64_t m, int k, Quad* out) {
  const int z = __builtin_clzll(m);
  const uint64_t mn = m << z;  // leading bit at 63
  const uint64_t* r = kReciprocals.r[k];
  U128 t = static_cast<U128>(mn) * r[0];  // its low word never matters
  t = static_cast<U128>(mn) * r[1] + (t >> 64);
  const uint64_t p1 = static_cast<uint64_t>(t);
  t = static_cast<U128>(mn) * r[2] + (t >> 64);
  const U128 hi = t;  // bits 128..255 of the product, whose leading bit is 254 or 255
  const int lead = (hi >> 127) != 0 ? 255 : 254;
  const int s = lead - 112 - 128;  // the bits of hi below the significand: 14 or 15
  U128 sig = hi >> s;
  const U128 rem_hi = hi & ((U128{1} << s) - 1);
  const U128 half_hi = U128{1} << (s - 1);
  int exp = lead - kReciprocals.shift[k] - k - z;
  if (rem_hi >= half_hi) {
    if (rem_hi == half_hi && p1 == 0) return false;  // within 2^64 above one half
    if (++sig == U128{1} << 113) {
      sig >>= 1;
      ++exp;
    }
  }
  *out = FromParts(negative, exp, sig);
  return true;
}

}  // namespace

Quad QuadOfDecimal(uint64_t m, int e, bool negative) {
  if (m == 0) return negative ? -Quad(0) : Quad(0);
  if (e >= 0 && e <= kMaxShortPower) {
    U128 five = 1;
    for (int i = 0; i < e; ++i) five *= 5;
    return RoundInteger(negative, static_cast<U128>(m) * five, e);
  }
  Quad v;
  if (e < 0 && -e <= kMaxShortPower && DivideByPower(negative, m, -e, &v)) return v;
  v = static_cast<Quad>(m);
  if (e > 0) v *= kPowers.p[e];
  if (e < 0) v /= kPowers.p[-e];
  return negative ? -v : v;
}

Quad QuadOfFieldSlow(const char* line, const ScanField& f) {
  std::string text;
  text.reserve(static_cast<size_t>(f.mant_end - f.mant_begin) + 8);
  if (f.negative) text.push_back('-');
  bool digit = false;
  for (int i = f.mant_begin; i < f.mant_end; ++i) {
    const char c = line[i];
    if (c >= '0' && c <= '9') {
      text.push_back(c);
      digit = true;
    } else if (c == '.') {
      if (!digit) text.push_back('0');
      text.push_back('.');
    }
  }
  if (f.exponent != 0) {
    text.push_back('e');
    text += std::to_string(f.exponent);
  }
  return strtoflt128(text.c_str(), nullptr);
}

Quad QuadOfField(const char* line, const ScanField& f) {
  uint64_t m = 0;  // the significant digits so far, trailing zeros held back
  int digits = 0;  // digits in m
  int zeros = 0;   // zeros held back after the last nonzero digit
  int scale = 0;   // digits after the point
  bool point = false;
  for (int i = f.mant_begin; i < f.mant_end; ++i) {
    const char c = line[i];
    if (c == '.') {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') continue;
    if (point) ++scale;
    if (c == '0') {
      if (digits > 0) ++zeros;
      continue;
    }
    if (digits + zeros + 1 > 19) return QuadOfFieldSlow(line, f);
    for (; zeros > 0; --zeros, ++digits) m *= 10;
    m = m * 10 + static_cast<uint64_t>(c - '0');
    ++digits;
  }
  if (m == 0) return f.negative ? -Quad(0) : Quad(0);
  const int e = f.exponent - scale + zeros;
  if (e > kMaxExactPower || e < -kMaxExactPower) return QuadOfFieldSlow(line, f);
  return QuadOfDecimal(m, e, f.negative);
}

}  // namespace velto::batch
