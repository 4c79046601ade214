// SPDX-License-Identifier: MIT
// The double-double logarithm against libquadmath's over
// the whole range, near 1 and 0 where the relative error is hardest to keep,
// and at the special values; its fused and plain products alike, and the
// exponentials' (catalogue_dd.h).
#include "engine/catalogue_dd.h"
#include "engine/cpu_features.h"
#include "engine/dd_math.h"
#include "engine/double_double.h"
#include "engine/quad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace velto::engine {
namespace {

Quad Abs(Quad v) { return v < 0 ? -v : v; }
bool IsNan(Quad v) { return v != v; }

double RelativeError(Quad got, Quad want) {
  if (want == 0) return static_cast<double>(Abs(got));
  return static_cast<double>(Abs((got - want) / want));
}

// f 10^e, near enough for a spread of arguments.
Quad Scaled(double f, int e) {
  Quad x = f;
  for (; e > 0; --e) x *= 10;
  for (; e < 0; ++e) x /= 10;
  return x;
}

TEST(DDMath, LogCloseToTheLibrary) {
  double worst_log = 0.0;
  // A spread of magnitudes, including values a few units from 1.
  for (int e = -300; e <= 300; e += 7)
    for (const double f : {1.0, 1.1, 0.3, 7.77, 0.999, 9.87654321}) {
      const Quad x = Scaled(f, e);
      worst_log = std::max(worst_log, RelativeError(LogViaDD(x), logq(x)));
    }
  for (const double d : {1E-30, -1E-25, 3E-19, -7E-12, 1E-6, -0.2, 0.4, -0.25}) {
    worst_log = std::max(worst_log, RelativeError(LogViaDD(1 + d), logq(1 + d)));
  }
  EXPECT_LT(worst_log, 1E-31);
}

TEST(DDMath, SpecialValues) {
  const Quad inf = Quad(std::numeric_limits<double>::infinity());
  EXPECT_TRUE(IsNan(LogViaDD(-1)));
  EXPECT_TRUE(IsNan(LogViaDD(nanq(""))));
  EXPECT_EQ(LogViaDD(0), -inf);
  EXPECT_EQ(LogViaDD(inf), inf);
  EXPECT_EQ(LogViaDD(1), 0);
}

// A quadruple value cut into a double-double from its bits, against the
// library's two conversions, over random bit patterns of every exponent and
// at the ties and carries of the rounding to 53 bits.
TEST(DoubleDoubleTest, FromQuadAsTheLibraryConverts) {
  auto same = [](DD a, DD b) {
    return std::bit_cast<std::uint64_t>(a.hi) == std::bit_cast<std::uint64_t>(b.hi) &&
           std::bit_cast<std::uint64_t>(a.lo) == std::bit_cast<std::uint64_t>(b.lo);
  };
  auto quad = [](std::uint64_t high, std::uint64_t low) {
    return std::bit_cast<Quad>(std::array<std::uint64_t, 2>{low, high});
  };
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state ^ (state >> 29);
  };
  int failures = 0;
  for (int i = 0; i < 200000 && failures < 5; ++i) {
    const std::uint64_t sign = (next() & 1) << 63;
    // Exponents across the doubles' range and past both ends of the fast path.
    const std::uint64_t field = static_cast<std::uint64_t>(16383 - 1200 + static_cast<int>(next() % 2400));
    std::uint64_t low = next();
    std::uint64_t mid = next() & 0xffffffffffffULL;
    switch (i % 4) {
      case 1: low = (low & ~((1ULL << 60) - 1)) | (1ULL << 59); break;       // a tie
      case 2: low |= (1ULL << 60) - 1; mid = 0xffffffffffffULL; break;      // a carry
      case 3: low &= ~((1ULL << 60) - 1); break;                           // nothing below
      default: break;
    }
    const Quad q = quad(sign | (field << 48) | mid, low);
    if (!same(DD::FromQuad(q), DD::FromQuadSlow(q))) {
      ++failures;
      ADD_FAILURE() << "field " << field << " case " << i % 4;
    }
  }
  for (const Quad q : {Quad(0), -Quad(0), Quad(1), Quad(-1.5), quad(0, 1), quad(1ULL << 63, 7)})
    EXPECT_TRUE(same(DD::FromQuad(q), DD::FromQuadSlow(q)));
}

// A double-double rounded to quadruple precision from its bits, against the
// library's conversions and sum: lo at every distance below hi (exact sums
// and rounded ones), of both signs, subnormal, zero, and the special values.
TEST(DoubleDoubleTest, ToQuadAsTheLibraryAdds) {
  std::uint64_t state = 777;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state ^ (state >> 29);
  };
  auto same = [](Quad a, Quad b) {
    return std::bit_cast<std::array<std::uint64_t, 2>>(a) == std::bit_cast<std::array<std::uint64_t, 2>>(b) ||
           (a != a && b != b);
  };
  int failures = 0;
  for (int i = 0; i < 200000 && failures < 5; ++i) {
    const int eh = 1 + static_cast<int>(next() % 2046);
    const std::uint64_t hb = (next() & (1ULL << 63)) | (static_cast<std::uint64_t>(eh) << 52) |
                             (next() & ((1ULL << 52) - 1));
    const double hi = std::bit_cast<double>(hb);
    const int below = 53 + static_cast<int>(next() % 70);  // lo's exponent below hi's
    const int el = std::max(0, eh - below);
    std::uint64_t lm = next() & ((1ULL << 52) - 1);
    if (i % 5 == 1) lm = 0;  // a power of two
    double lo = std::bit_cast<double>((next() & (1ULL << 63)) | (static_cast<std::uint64_t>(el) << 52) | lm);
    if (i % 11 == 3) lo = i % 2 ? 0.0 : -0.0;
    // Keep the pair normalised: |lo| at most half a unit of hi's last place.
    const DD v = dd_detail::FastTwoSum(hi, lo);
    if (!same(v.ToQuad(), v.ToQuadSlow())) {
      ++failures;
      ADD_FAILURE() << std::hexfloat << v.hi << " " << v.lo;
    }
  }
  const double inf = std::numeric_limits<double>::infinity();
  for (const DD v : {DD(0.0), DD(-0.0), DD(0.0, -0.0), DD(1.0, 0x1p-60), DD(-1.0, 0x1p-53), DD(inf),
                     DD(-inf), DD(std::nan("")), DD(0x1p-1074), DD(0x1p-1022, 0x1p-1074),
                     DD(0x1.fffffffffffffp1023, 0x1p970)})
    EXPECT_TRUE(same(v.ToQuad(), v.ToQuadSlow())) << std::hexfloat << v.hi << " " << v.lo;
}

// The inline quadruple product against the library's: random significands
// over the whole exponent range (products that overflow, become subnormal
// or zero fall back), exact products, ties to even, zeros, infinities, NaN.
TEST(QuadProduct, AsTheLibraryMultiplies) {
  std::uint64_t state = 4242;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state ^ (state >> 29);
  };
  auto quad = [](std::uint64_t high, std::uint64_t low) {
    return std::bit_cast<Quad>(std::array<std::uint64_t, 2>{low, high});
  };
  auto same = [](Quad a, Quad b) {
    return std::bit_cast<std::array<std::uint64_t, 2>>(a) == std::bit_cast<std::array<std::uint64_t, 2>>(b) ||
           (a != a && b != b);
  };
  int failures = 0;
  auto check = [&](Quad a, Quad b) {
    if (!same(MulQ(a, b), a * b) && ++failures <= 5) ADD_FAILURE() << static_cast<double>(a) << " * " << static_cast<double>(b);
  };
  for (int i = 0; i < 300000; ++i) {
    const std::uint64_t fa = i % 3 == 0 ? next() % 0x7fff : 16383 - 300 + next() % 600;
    const std::uint64_t fb = i % 3 == 0 ? next() % 0x7fff : 16383 - 300 + next() % 600;
    std::uint64_t la = next(), lb = next();
    std::uint64_t ma = next() & 0xffffffffffffULL, mb = next() & 0xffffffffffffULL;
    if (i % 4 == 1) {  // short significands: exact products
      la = 0;
      lb &= ~((1ULL << 40) - 1);
      mb &= ~0xffffULL;
    }
    check(quad((next() & (1ULL << 63)) | (fa << 48) | ma, la), quad((next() & (1ULL << 63)) | (fb << 48) | mb, lb));
  }
  // (1 + 2^-i)(1 + 2^-j) with i + j = 113 lies half-way between two
  // quadruples; with 2^-i + 2^-(j+1) just beside it.
  for (int i = 1; i <= 112; ++i) {
    const Quad a = 1 + ldexpq(1, -i), b = 1 + ldexpq(1, i - 113), c = 1 + ldexpq(1, i - 114);
    check(a, b);
    check(-a, b * 3);
    check(a, c);
    check(a * Quad(1.5), b);
  }
  const Quad inf = Quad(std::numeric_limits<double>::infinity());
  for (const Quad a : {Quad(0), -Quad(0), inf, -inf, nanq(""), quad(0, 1), ldexpq(1, -16382), Quad(1), ldexpq(1, 16383)})
    for (const Quad b : {Quad(0), Quad(-2), inf, nanq(""), quad(0, 3), ldexpq(1, -16382), ldexpq(Quad(1.5), 16383), Quad(0.5)})
      check(a, b);
}

// The logarithm and the exponentials with fused products give the bits of
// the plain products, from subnormal arguments to huge ones, at the table
// points of the logarithm and next to them, near 1, and over the
// exponentials' whole range.
bool SameDD(DD a, DD b) {
  return std::bit_cast<std::uint64_t>(a.hi) == std::bit_cast<std::uint64_t>(b.hi) &&
         std::bit_cast<std::uint64_t>(a.lo) == std::bit_cast<std::uint64_t>(b.lo);
}

TEST(DDMath, FusedProductsGiveThePlainBits) {
  std::vector<Quad> xs = {ldexpq(1, -16440), ldexpq(3, -16400), Quad(1), 1 + ldexpq(1, -112),
                          1 - ldexpq(1, -113), Quad(0.75), Quad(1.5), 1 + Quad(5) / 128,
                          1 + Quad(5) / 128 + ldexpq(1, -100)};
  for (int e = -300; e <= 300; e += 3)
    for (const double f : {1.0, 1.1, 0.3, 7.77, 0.999, 9.87654321}) xs.push_back(Scaled(f, e));
  for (const Quad x : xs) {
    const DD fast = LogDD(x);
    PlainKernelsOnly plain_only;
    const DD plain = LogDD(x);
    EXPECT_TRUE(SameDD(fast, plain))
        << static_cast<double>(x);
  }
  {
    // A column of logarithms as one at a time.
    std::vector<DD> column(xs.size());
    LogDDColumn(xs.data(), xs.size(), column.data());
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_TRUE(SameDD(column[i], LogDD(xs[i]))) << i;
  }
  std::vector<DD> args;
  for (int i = -1300; i <= 1300; ++i) args.push_back(DD(i * 0.4617, i * 1e-18));
  for (int e = -49; e <= 9; ++e) args.push_back(DD(std::ldexp(1.37, e), std::ldexp(1.1, e - 60)));
  for (const DD a : std::vector<DD>(args)) args.push_back(-a);
  for (const DD a : args) {
    const DD fast = catalogue_dd_detail::ExpDd(a);
    PlainKernelsOnly plain_only;
    const DD plain = catalogue_dd_detail::ExpDd(a);
    EXPECT_TRUE(SameDD(fast, plain))
        << a.hi;
  }
}

}  // namespace
}  // namespace velto::engine
