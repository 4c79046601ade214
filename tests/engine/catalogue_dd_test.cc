// SPDX-License-Identifier: MIT
// The double-double catalogue values against the quadruple ones, within
// the bound of their contract, over the range where they are formed in
// double-double and across its edges.
#include "engine/catalogue_dd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "engine/limits.h"
#include "engine/quad.h"

namespace velto::engine {
namespace {

Quad AbsQ(Quad q) { return q < 0 ? -q : q; }

TEST(FofxDd, WithinTwoToTheMinus100OfFofxQ) {
  std::mt19937_64 gen(19);
  std::uniform_real_distribution<double> mant(0.5, 1.0);
  std::uniform_int_distribution<int> expo(-45, 45);
  Quad worst = 0;
  int formed = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    Quad x = ldexpq(static_cast<Quad>(mant(gen)), expo(gen));
    x += x * static_cast<Quad>(mant(gen)) * ldexpq(1, -60);  // bits past a double's
    if (trial % 2) x = -x;
    const Quad a = AbsQ(x);
    const bool inside = a >= ldexpq(1, -40) && a <= ldexpq(1, 40);
    for (int n = 1; n <= kFunctions; ++n) {
      const Quad arg = n >= 35 && n <= 37 ? 1 / x : x;
      const bool algebraic = (n >= 1 && n <= 19) || (n >= 22 && n <= 31) ||
                             (n >= 32 && n <= 40 && arg <= 600 && arg >= -600);
      DD d;
      const bool ok = FofxDd(x, n, &d);
      ASSERT_EQ(ok, algebraic && inside) << "n " << n << " x " << static_cast<double>(x);
      if (!ok) continue;
      ++formed;
      const Quad q = FofxQ(x, n);
      if (q != q) {
        EXPECT_NE(d.hi, d.hi) << "n " << n;
        continue;
      }
      // The exponentials' bound grows with the exponent (their condition).
      const Quad cond = n >= 32 ? 1 + AbsQ(arg) : 1;
      worst = std::max(worst, AbsQ(d.ToQuad() - q) / (AbsQ(q) * cond));
      ASSERT_LE(AbsQ(d.ToQuad() - q), ldexpq(1, -100) * AbsQ(q) * cond)
          << "n " << n << " x " << static_cast<double>(x);
    }
  }
  EXPECT_GT(formed, 100000);
  int e = 0;
  frexpq(worst, &e);
  std::printf("worst relative error 2^%d\n", e);
}

}  // namespace
}  // namespace velto::engine
