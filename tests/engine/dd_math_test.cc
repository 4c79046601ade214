// SPDX-License-Identifier: MIT
// The double-double logarithm against libquadmath's over
// the whole range, near 1 and 0 where the relative error is hardest to keep,
// and at the special values.
#include "engine/dd_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace velto::engine
