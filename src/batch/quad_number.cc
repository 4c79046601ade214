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

// Each stored power is exact, since its odd part 5^i fits the 113-bit significand; the last x *=
// 10 makes 10^49, which is not stored.
struct PowerTable {
  Quad p[kMaxExactPower + 1];
  PowerTable() {
    Quad x = 1;
    for (int i = 0; i <= kMaxExactPower; ++i, x *= 10) p[i] = x;
  }
};
const PowerTable kPowers;

}  // namespace

// REQUIRES |e| <= 48, since e indexes the table. m is below 2^64 and so exact too: the one
// operation is the only rounding, and negating afterwards changes the sign alone.
Quad QuadOfDecimal(uint64_t m, int e, bool negative) {
  Quad v;
  if (ShortQuadOfDecimal(m, e, negative, &v)) return v;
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
  // 1200 gives m = 12 and zeros = 2, so e = 2; 0.0500 gives m = 5, scale = 4 and zeros = 2, so e =
  // -2.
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
    // 19 digits stay below 10^19 < 2^64, so m cannot overflow; held zeros count because this
    // nonzero digit makes them significant.
    if (digits + zeros + 1 > 19) return QuadOfFieldSlow(line, f);
    for (; zeros > 0; --zeros, ++digits) m *= 10;
    m = m * 10 + static_cast<uint64_t>(c - '0');
    ++digits;
  }
  // Tested before the exponent, so a zero keeps its sign and skips the slow path whatever its
  // exponent.
  if (m == 0) return f.negative ? -Quad(0) : Quad(0);
  const int e = f.exponent - scale + zeros;
  if (e > kMaxExactPower || e < -kMaxExactPower) return QuadOfFieldSlow(line, f);
  return QuadOfDecimal(m, e, f.negative);
}

}  // namespace velto::batch
