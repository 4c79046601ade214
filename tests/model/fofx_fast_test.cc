// SPDX-License-Identifier: MIT
// FOFX's powers formed without the library power must be the library
// power's float bit for bit: every power function against
// float(std::pow(double(x), exponent)) on edge cases of every binade and on
// random floats of every magnitude and sign. VELTO_FOFX_SWEEP=N (values per
// function, default 200000) makes the sweep as large as wanted, on demand.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "engine/catalogue.h"

namespace velto {
namespace {

// The exponents as FOFX's table holds them, read through volatile so that
// the reference is the library power in every build.
const volatile double kExp[32] = {
    0, 0, 0, 0, 3, 4, 5, 6, 7, 8, 9, -1, -2, -3, -4, -5, -6, -7, -8, -9, 0, 0,
    0.25, double(1.0f / 3.0f), 0.5, double(2.0f / 3.0f), 0.75,
    -0.25, -double(1.0f / 3.0f), -0.5, -double(2.0f / 3.0f), -0.75};

constexpr int kPowers[] = {4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                           17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

uint32_t Reference(float x, int n) {
  return std::bit_cast<uint32_t>(static_cast<float>(std::pow(static_cast<double>(x), kExp[n])));
}

// Compares FOFX with the library on xs; a mismatch names the first values.
void Compare(const std::vector<float>& xs, const char* what) {
  for (int n : kPowers) {
    int bad = 0;
    for (float x : xs) {
      const uint32_t want = Reference(x, n);
      const uint32_t got = std::bit_cast<uint32_t>(FOFX(x, n));
      // NaNs compare by being NaNs: the library's payload is not FOFX's concern.
      if (std::isnan(std::bit_cast<float>(want)) && std::isnan(std::bit_cast<float>(got))) continue;
      if (got != want && ++bad <= 3)
        ADD_FAILURE() << what << ": n=" << n << " x=" << std::hexfloat << x << " bits 0x"
                      << std::hex << got << " want 0x" << want;
    }
    EXPECT_EQ(bad, 0) << what << " n=" << n;
  }
}

// Every binade's edges, its neighbours, both signs, zero, subnormals, the
// largest values, infinity and NaN; and the values whose powers come near
// the float overflow and underflow thresholds.
TEST(FofxFast, EdgeCasesOfEveryBinade) {
  std::vector<float> xs;
  const auto both = [&xs](float v) {
    xs.push_back(v);
    xs.push_back(-v);
  };
  for (int e = -149; e <= 127; ++e) {
    const float p = std::ldexp(1.0f, e);
    both(p);
    both(std::nextafter(p, 0.0f));
    both(std::nextafter(p, std::numeric_limits<float>::infinity()));
    both(p * 1.5f);
  }
  both(0.0f);
  both(std::numeric_limits<float>::max());
  both(std::numeric_limits<float>::infinity());
  xs.push_back(std::numeric_limits<float>::quiet_NaN());
  for (int k = 1; k <= 9; ++k)
    for (double lim : {0x1p128, 0x1p-126, 0x1p-149, 0x1p-150, 0x1p1000, 0x1p-1000}) {
      const float r = static_cast<float>(std::pow(lim, 1.0 / k));
      float v = r;
      for (int s = 0; s < 64; ++s) v = std::nextafter(v, 0.0f);
      for (int s = 0; s < 128; ++s, v = std::nextafter(v, 2 * r)) both(v);
    }
  // Exact powers: small integers and their reciprocals, whose powers are
  // floats or midpoints exactly.
  for (int i = 1; i <= 4096; ++i) {
    both(static_cast<float>(i));
    both(1.0f / static_cast<float>(i));
    both(static_cast<float>(i) * 0.0625f);
  }
  Compare(xs, "edge");
}

TEST(FofxFast, RandomFloatsOfEveryMagnitude) {
  long count = 200000;
  if (const char* s = std::getenv("VELTO_FOFX_SWEEP")) count = std::atol(s);
  std::mt19937_64 rng(20261223);
  std::vector<float> xs;
  xs.reserve(static_cast<size_t>(count));
  // Any bit pattern: every magnitude, sign, subnormals and NaNs.
  for (long i = 0; i < count; ++i) xs.push_back(std::bit_cast<float>(static_cast<uint32_t>(rng())));
  Compare(xs, "any bits");
  // The magnitudes data have, where the powers are used.
  xs.clear();
  std::uniform_real_distribution<float> data(-100.0f, 100.0f);
  for (long i = 0; i < count; ++i) xs.push_back(data(rng));
  Compare(xs, "data range");
}

}  // namespace
}  // namespace velto
