// SPDX-License-Identifier: MIT
// The vector kernels: strides, n = 0, the tie rule of VIMAX, rounding.
#include "engine/kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velto {
namespace {

constexpr float kSentinel = -99.0f;

// Storage 1..8 with recognisable values; the kernels see every other one
// with stride 2.
struct Storage {
  float x[8] = {1, -2, 3, -4, 5, -6, 7, -8};
  float y[8] = {10, 20, 30, 40, 50, 60, 70, 80};
};

TEST(Kernels, CopyOverCountsAndStrides) {
  for (int inc : {1, 2}) {
    for (int n = 0; n <= 4; ++n) {
      SCOPED_TRACE(testing::Message() << "inc " << inc << " n " << n);
      Storage s;
      float out[8];
      for (float& v : out) v = kSentinel;
      VCOPY(s.x, inc, out, inc, n);
      for (int k = 0; k < 8; ++k) {
        const bool written = k % inc == 0 && k / inc < n;
        EXPECT_EQ(out[k], written ? s.x[k] : kSentinel) << "element " << k;
      }
    }
  }
}

TEST(Kernels, CopyWithStrideZeroClears) {
  const float zero = 0.0f;
  float y[5] = {1, 2, 3, 4, 5};
  VCOPY(&zero, 0, y, 1, 4);
  EXPECT_EQ(y[0], 0.0f);
  EXPECT_EQ(y[3], 0.0f);
  EXPECT_EQ(y[4], 5.0f);
}

TEST(Kernels, DotOverCountsAndStrides) {
  // Sums of x(i) * y(i) over the first n elements seen with the stride.
  const float expect1[5] = {kSentinel, 10, -30, 60, -100};
  const float expect2[5] = {kSentinel, 10, 100, 350, 840};
  for (int inc : {1, 2}) {
    for (int n = 0; n <= 4; ++n) {
      SCOPED_TRACE(testing::Message() << "inc " << inc << " n " << n);
      Storage s;
      float r = kSentinel;
      VDOT(&r, s.x, inc, s.y, inc, n);
      EXPECT_EQ(r, inc == 1 ? expect1[n] : expect2[n]);
    }
  }
}

TEST(Kernels, DotAccumulatesInDoubleAndRoundsOnce) {
  // 1 + 2^-24 - 1 is lost in a float running sum, kept in double.
  const float x[3] = {1.0f, 0x1p-24f, -1.0f};
  const float y[3] = {1.0f, 1.0f, 1.0f};
  float r = kSentinel;
  VDOT(&r, x, 1, y, 1, 3);
  EXPECT_EQ(r, 0x1p-24f);
}

TEST(Kernels, ImaxFirstLargestMagnitude) {
  const float x[4] = {1, -3, 3, 2};
  int16_t r = -1;
  VIMAX(&r, x, 1, 4);
  EXPECT_EQ(r, 2);
  // (1, 3) with stride 2: the second element, at storage position 3.
  VIMAX(&r, x, 2, 2);
  EXPECT_EQ(r, 3);
  r = -1;
  VIMAX(&r, x, 1, 0);
  EXPECT_EQ(r, -1);
  const float same[4] = {-2, 2, -2, 2};
  VIMAX(&r, same, 1, 4);
  EXPECT_EQ(r, 1);
  VIMAX(&r, x, 1, 1);
  EXPECT_EQ(r, 1);
}

TEST(Kernels, ImaxNeverTakesNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float later[3] = {1, nan, 2};
  const float first[3] = {nan, 5, 7};
  int16_t r = 0;
  VIMAX(&r, later, 1, 3);
  EXPECT_EQ(r, 3);
  VIMAX(&r, first, 1, 3);
  EXPECT_EQ(r, 1);
}

TEST(Kernels, AxpyOverCountsAndStridesInPlace) {
  for (int inc : {1, 2}) {
    for (int n = 0; n <= 4; ++n) {
      SCOPED_TRACE(testing::Message() << "inc " << inc << " n " << n);
      Storage s;
      VAXPY(-2.0f, s.x, inc, s.y, inc, s.y, inc, n);
      Storage before;
      for (int k = 0; k < 8; ++k) {
        const bool written = k % inc == 0 && k / inc < n;
        EXPECT_EQ(s.y[k], written ? before.y[k] - 2.0f * before.x[k] : before.y[k]);
      }
    }
  }
}

TEST(Kernels, AxpyRoundsOnce) {
  // 3 * (1 + 2^-23) + (-3) is 3 * 2^-23 exactly; a float product first would
  // round 3 + 3 * 2^-23 and lose the last bit.
  const float x = 1.0f + 0x1p-23f;
  const float y = -3.0f;
  float z = kSentinel;
  VAXPY(3.0f, &x, 1, &y, 1, &z, 1, 1);
  EXPECT_EQ(z, 3.0f * 0x1p-23f);
}

TEST(Kernels, SwapOverCountsAndStrides) {
  for (int inc : {1, 2}) {
    for (int n = 0; n <= 4; ++n) {
      SCOPED_TRACE(testing::Message() << "inc " << inc << " n " << n);
      Storage s;
      const Storage before;
      VSWAP(s.x, inc, s.y, inc, n);
      for (int k = 0; k < 8; ++k) {
        const bool swapped = k % inc == 0 && k / inc < n;
        EXPECT_EQ(s.x[k], swapped ? before.y[k] : before.x[k]);
        EXPECT_EQ(s.y[k], swapped ? before.x[k] : before.y[k]);
      }
    }
  }
}

}  // namespace
}  // namespace velto
