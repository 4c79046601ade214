// SPDX-License-Identifier: MIT
// A quadruple value rounded to double, inline.
//
// DoubleOfQuad(q): static_cast<double>(q) bit for bit in the default
// rounding (to the nearest, ties to even): where q is normal and so is its
// double (the common case), the top 52 bits of its 112-bit fraction with
// the other 60 rounded in, the carry of a round-up running on into the
// exponent (up to an infinity, as the library rounds); every other value
// (zeros, subnormal results, infinities, NaNs) and every processor whose
// words are not stored low byte first by the library.
#ifndef VELTO_ENGINE_QUAD_DOUBLE_H_
#define VELTO_ENGINE_QUAD_DOUBLE_H_

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/quad_math.h"

namespace velto::engine {

inline double DoubleOfQuad(Quad q) {
  static_assert(sizeof(Quad) == 16);
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t lo = 0, hi = 0;
    std::memcpy(&lo, &q, 8);
    std::memcpy(&hi, reinterpret_cast<const char*>(&q) + 8, 8);
    const std::uint64_t e = hi >> 48 & 0x7fff;
    // Biased exponents of the quadruple whose double is normal.
    constexpr std::uint64_t kLowest = 16383 - 1022, kHighest = 16383 + 1023;
    if (e >= kLowest && e <= kHighest) {
      const std::uint64_t top = (hi & 0xffffffffffffu) << 4 | lo >> 60;
      const std::uint64_t rest = lo & ((std::uint64_t{1} << 60) - 1);
      constexpr std::uint64_t kHalf = std::uint64_t{1} << 59;
      std::uint64_t bits = (e - 16383 + 1023) << 52 | top;
      if (rest > kHalf || (rest == kHalf && (top & 1) != 0)) ++bits;
      return std::bit_cast<double>(bits | (hi & std::uint64_t{1} << 63));
    }
  }
  return static_cast<double>(q);
}

}  // namespace velto::engine

#endif  // VELTO_ENGINE_QUAD_DOUBLE_H_
