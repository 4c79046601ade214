// SPDX-License-Identifier: MIT
// IntPowersQ against PowQ, bit for bit: every power from -20 to 20 at once
// and in small sets sharing magnitudes, at ordinary values and at the
// values where a product leaves the normal range (zeros, subnormals,
// overflow, infinities, NaN).
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/power_column_q.h"
#include "engine/quad.h"

namespace velto::engine {
namespace {

bool SameBits(Quad a, Quad b) {
  if (a != a && b != b) return true;  // any NaN matches any NaN
  return std::bit_cast<std::array<std::uint64_t, 2>>(a) ==
         std::bit_cast<std::array<std::uint64_t, 2>>(b);
}

std::vector<Quad> Points() {
  const Quad inf = static_cast<Quad>(std::numeric_limits<double>::infinity());
  const Quad nan = static_cast<Quad>(std::numeric_limits<double>::quiet_NaN());
  // Beside ordinary values: products that overflow or fall to subnormals
  // and zero at some power, subnormal and zero inputs.
  std::vector<Quad> x = {0, -Quad(0), 1, -1, 2, Quad(1) / 2, Quad(-13) / 4, Quad(1) / 3,
                         scalbnq(1, -1000), scalbnq(3, 1000), scalbnq(1, -13000), scalbnq(1, 13000),
                         scalbnq(1, -16440), -scalbnq(5, -16440), scalbnq(7, 800), -scalbnq(1, -800),
                         inf, -inf, nan};
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  for (int i = 0; i < 200; ++i)
    x.push_back(static_cast<Quad>(u(rng)) / 3 + scalbnq(static_cast<Quad>(u(rng)), -70));
  return x;
}

void ExpectPowQ(const std::vector<int>& powers) {
  const std::vector<Quad> x = Points();
  std::vector<std::vector<Quad>> out(powers.size(), std::vector<Quad>(x.size()));
  std::vector<Quad*> where;
  for (auto& column : out) where.push_back(column.data());
  IntPowersQ(x.data(), x.size(), powers.data(), powers.size(), where.data());
  for (size_t j = 0; j < powers.size(); ++j)
    for (size_t p = 0; p < x.size(); ++p)
      EXPECT_TRUE(SameBits(out[j][p], PowQ(x[p], powers[j])))
          << "x = " << static_cast<double>(x[p]) << ", power " << powers[j];
}

TEST(IntPowersQ, EveryPowerAtOnceGivesPowQsBits) {
  std::vector<int> all;
  for (int k = -20; k <= 20; ++k) all.push_back(k);
  ExpectPowQ(all);
}

TEST(IntPowersQ, SmallSetsGivePowQsBits) {
  const std::vector<std::vector<int>> sets = {{1}, {-1}, {2}, {9, -9, 3}, {5, -2, -9, 9}, {4, -2, -8, 8},
                                              {6, 2}, {20, -20, 17, -17}, {0}, {16, -16, 13}};
  for (const auto& s : sets) ExpectPowQ(s);
}

}  // namespace
}  // namespace velto::engine
