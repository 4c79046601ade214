// SPDX-License-Identifier: MIT
// The exact sums of quadruple numbers: one addition or one square rounded
// is the library's correctly rounded operation, bit for bit, across the
// whole range (subnormals, ties, cancellations, both signs); many values in
// any order and any split give the same bits, and the sum that running
// roundings lose is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/exact_sum.h"

namespace velto::engine {
namespace {

__extension__ typedef unsigned __int128 U128;

Quad FromBits(U128 b) {
  Quad q;
  std::memcpy(&q, &b, sizeof q);
  return q;
}

bool Same(Quad p, Quad q) { return std::memcmp(&p, &q, sizeof p) == 0; }

// A random finite number of the biased exponent given (0: subnormal), with
// trailing zeros now and then, so that sums fall on ties.
Quad Random(std::mt19937_64& rng, int exp) {
  U128 frac = (static_cast<U128>(rng()) << 64) | rng();
  if (rng() % 4 == 0) frac &= ~((U128{1} << (rng() % 112)) - 1);
  return FromBits((static_cast<U128>(rng() % 2) << 127) | (static_cast<U128>(exp) << 112) |
                  (frac & ((U128{1} << 112) - 1)));
}

TEST(ExactSum, OneOperationIsTheLibrarysCorrectlyRounded) {
  std::mt19937_64 rng(113);
  for (int n = 0; n < 60000; ++n) {
    // Exponents all over the range, near each other (sums that cancel or
    // round) and subnormal.
    const int ea = n % 16 == 0 ? 0 : 1 + static_cast<int>(rng() % 0x7FFE);
    const int pick = static_cast<int>(rng() % 4);
    const int eb = pick == 0   ? static_cast<int>(rng() % 0x7FFF)
                   : pick == 1 ? 0
                               : std::clamp(ea - static_cast<int>(rng() % 130), 0, 0x7FFE);
    const Quad a = Random(rng, ea);
    const Quad b = Random(rng, eb);
    const Quad near = a * (1 + static_cast<Quad>(static_cast<double>(rng() % 1000) * 1e-30));
    for (const Quad y : {b, -near, -a}) {
      ExactSum s;
      s.Add(a);
      s.Add(y);
      ASSERT_TRUE(Same(s.Round(), a + y)) << n;
    }
    // Squares whose product stays finite: below 2^8192 in magnitude.
    const Quad x = Random(rng, static_cast<int>(rng() % (16383 + 8192)));
    ExactSum q;
    q.AddSquare(x);
    ASSERT_TRUE(Same(q.Round(), x * x)) << n;
  }
  ExactSum empty;
  EXPECT_TRUE(Same(empty.Round(), Quad(0)));
  ExactSum zeros;
  zeros.Add(-Quad(0));
  zeros.AddSquare(-Quad(0));
  EXPECT_TRUE(Same(zeros.Round(), Quad(0)));  // +0
  ExactSum huge;  // beyond the largest finite number: an infinity
  const Quad top = FromBits((U128{0x7FFE} << 112) | ((U128{1} << 112) - 1));
  huge.Add(top);
  huge.Add(top);
  EXPECT_TRUE(Same(huge.Round(), top + top));
}

TEST(ExactSum, AnyOrderAndSplitGiveTheExactSum) {
  // Values of very different sizes that cancel: the exact sum is 3 * 2^-300
  // and the squares' sum is known; running sums in quadruple lose the small
  // ones.
  const Quad tiny = FromBits(static_cast<U128>(16383 - 300) << 112);  // 2^-300
  std::vector<Quad> v(3, tiny);  // first, so that a running sum loses them
  std::mt19937_64 rng(7);
  for (int i = 0; i < 3000; ++i) {
    const Quad big = Random(rng, 16383 + static_cast<int>(rng() % 400) - 200);
    v.push_back(big);
    v.push_back(-big);
  }
  ExactSum whole;
  Quad running = 0;
  for (const Quad x : v) {
    whole.Add(x);
    running += x;
  }
  EXPECT_TRUE(Same(whole.Round(), 3 * tiny));
  EXPECT_FALSE(Same(running, 3 * tiny));

  ExactSum squares;
  for (const Quad x : v) squares.AddSquare(x);
  for (int split : {1, 2, 7, 64}) {
    std::shuffle(v.begin(), v.end(), rng);
    std::vector<ExactSum> parts(static_cast<size_t>(split));
    std::vector<ExactSum> part_squares(static_cast<size_t>(split));
    for (size_t i = 0; i < v.size(); ++i)  // both sums from one taking apart
      parts[i % parts.size()].AddWithSquare(v[i], &part_squares[i % parts.size()]);
    ExactSum joined, joined_squares;
    for (size_t k = parts.size(); k-- > 0;) {
      joined.Merge(parts[k]);
      joined_squares.Merge(part_squares[k]);
    }
    EXPECT_TRUE(Same(joined.Round(), whole.Round())) << split;
    EXPECT_TRUE(Same(joined_squares.Round(), squares.Round())) << split;
  }
  whole.Clear();
  whole.Add(tiny);
  EXPECT_TRUE(Same(whole.Round(), tiny));
}

TEST(ExactSum, ValuesGatheredByExponentOverManyRoundsStayExact) {
  // Many values of a few nearby exponents, both signs, between values far
  // from them that cancel, with a Round and a Merge in the middle: every
  // sum is known exactly. x has 56 significant bits, so x * x is exact and
  // n * x * x is rounded once.
  std::mt19937_64 rng(11);
  for (int trial = 0; trial < 4; ++trial) {
    const int exp = 16383 + static_cast<int>(rng() % 200) - 100;
    Quad x = Random(rng, exp);
    U128 bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= ~((U128{1} << 57) - 1);  // 56 significant bits with the leading one
    x = FromBits(bits & ~(U128{1} << 127));
    const Quad far = FromBits(static_cast<U128>(exp + 3000) << 112);
    const long long n = 50000;  // beyond several rounds of gathering
    ExactSum s, q, later, later_squares;
    for (long long i = 0; i < n; ++i) {
      ExactSum& to = i < n / 3 ? s : later;
      ExactSum& to_squares = i < n / 3 ? q : later_squares;
      to.Add(x);
      to.Add(-x / 2);  // an exponent below x's, the opposite sign
      to.Add(x / 2);
      to_squares.AddSquare(x);
      to_squares.AddSquare(-x);
      if (i % 97 == 0) {
        to.Add(far);
        to.Add(-far);
      }
      if (i == n / 5) {
        EXPECT_TRUE(Same(s.Round(), Quad(static_cast<double>(i + 1)) * x));
      }
    }
    s.Merge(later);
    q.Merge(later_squares);
    EXPECT_TRUE(Same(s.Round(), Quad(static_cast<double>(n)) * x)) << trial;
    EXPECT_TRUE(Same(q.Round(), Quad(static_cast<double>(2 * n)) * (x * x))) << trial;
  }
}

}  // namespace
}  // namespace velto::engine
