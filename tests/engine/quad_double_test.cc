// SPDX-License-Identifier: MIT
// A quadruple rounded to double inline is the library's conversion bit for
// bit: every way of rounding (below, above and at a half, ties either way,
// a carry into the exponent and on to an infinity) and every edge of the
// double range, then quadruples of random bits across the exponents.
#include "engine/quad_double.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace velto::engine {
namespace {

Quad OfBits(std::uint64_t hi, std::uint64_t lo) {
  Quad q;
  std::memcpy(&q, &lo, 8);
  std::memcpy(reinterpret_cast<char*>(&q) + 8, &hi, 8);
  return q;
}

void ExpectLibrary(Quad q) {
  const double want = static_cast<double>(q);
  const double got = DoubleOfQuad(q);
  if (want != want) {
    EXPECT_NE(got, got);
    return;
  }
  EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
      << std::hexfloat << want;
}

TEST(DoubleOfQuad, RoundsAsTheLibrary) {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 59;
  const std::uint64_t fractions_lo[] = {0,         1,         kHalf - 1, kHalf,
                                        kHalf + 1, 2 * kHalf - 1, 3 * kHalf, ~std::uint64_t{0}};
  const std::uint64_t fractions_hi[] = {0, 1, 0x7fffffffffffu, 0xffffffffffffu, 0x123456789abcu};
  // Biased exponents at and beyond both ends of the double's normal range.
  const std::uint64_t exponents[] = {0,     1,     16383 - 1075, 16383 - 1023, 16383 - 1022,
                                     16383, 16383 + 1023, 16383 + 1024, 0x7ffe, 0x7fff};
  for (const std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 63})
    for (const std::uint64_t e : exponents)
      for (const std::uint64_t fh : fractions_hi)
        for (const std::uint64_t fl : fractions_lo) ExpectLibrary(OfBits(sign | e << 48 | fh, fl));
  ExpectLibrary(std::numeric_limits<double>::max());
  ExpectLibrary(std::numeric_limits<double>::min());
  ExpectLibrary(std::numeric_limits<double>::denorm_min());
  ExpectLibrary(Quad(1) / 3);
  ExpectLibrary(-Quad(0));
}

TEST(DoubleOfQuad, RandomBitsAsTheLibrary) {
  std::mt19937_64 gen(19);
  for (int k = 0; k < 200000; ++k) {
    std::uint64_t hi = gen(), lo = gen();
    // Most of them near the double range, where the inline form works.
    if (k % 4 != 0) {
      const std::uint64_t e = 16383 - 1030 + gen() % 2062;
      hi = (hi & ~(std::uint64_t{0x7fff} << 48)) | e << 48;
    }
    ExpectLibrary(OfBits(hi, lo));
  }
}

}  // namespace
}  // namespace velto::engine
