// SPDX-License-Identifier: MIT
// The double-double catalogue values against the quadruple ones, within
// the bound of their contract, over the range where they are formed in
// double-double and across its edges; a column of them as one at a time.
#include "engine/catalogue_dd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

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
  // Random x of every size, and the edges: the range's ends and the
  // quadruples beside them (which a double-double cannot hold), x near 1
  // (where ln x vanishes), and 1/x near the exponentials' limit of 600.
  std::vector<Quad> xs;
  for (int trial = 0; trial < 20000; ++trial) {
    Quad x = ldexpq(static_cast<Quad>(mant(gen)), expo(gen));
    x += x * static_cast<Quad>(mant(gen)) * ldexpq(1, -60);  // bits past a double's
    xs.push_back(trial % 2 ? -x : x);
  }
  const Quad ulp = ldexpq(1, -112);
  for (const Quad edge : {ldexpq(1, -40), ldexpq(1, 40), Quad(1), 1 / Quad(600)})
    for (const Quad f : {1 - 3 * ulp, 1 - ulp, Quad(1), 1 + ulp, 1 + 3 * ulp,
                         1 + ldexpq(1, -70), 1 - ldexpq(1, -30)}) {
      xs.push_back(edge * f);
      xs.push_back(-edge * f);
    }
  for (const Quad x : xs) {
    const Quad a = AbsQ(x);
    const bool inside = a >= ldexpq(1, -40) && a <= ldexpq(1, 40);
    for (int n = 1; n <= kFunctions; ++n) {
      const Quad arg = n >= 35 && n <= 37 ? 1 / x : x;
      const bool algebraic =
          (n >= 1 && n <= 31) || (n >= 32 && n <= 40 && arg <= 600 && arg >= -600);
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
      // The exponentials' bound grows with the exponent (their condition);
      // the logarithms' is absolute near x = 1, where ln x vanishes.
      const Quad cond = n >= 32 ? 1 + AbsQ(arg) : 1;
      const Quad size = n == 20 ? AbsQ(q) + 1 : n == 21 ? AbsQ(q) + AbsQ(x) : AbsQ(q) * cond;
      worst = std::max(worst, AbsQ(d.ToQuad() - q) / size);
      ASSERT_LE(AbsQ(d.ToQuad() - q), ldexpq(1, -100) * size)
          << "n " << n << " x " << static_cast<double>(x);
    }
  }
  EXPECT_GT(formed, 100000);
  int e = 0;
  frexpq(worst, &e);
  std::printf("worst relative error 2^%d\n", e);
}

// A column of values gives FofxDd's answers and bits one value at a time,
// the exponentials formed four at a time included: values in and out of
// the range of each function, NaN and zero among them, a count that is not
// a multiple of four.
TEST(FofxDd, ColumnAsOneValueAtATime) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> mant(0.5, 1.0);
  std::uniform_int_distribution<int> expo(-45, 45);
  std::vector<Quad> xs = {0, nanq(""), 600, Quad(600) + ldexpq(1, -100), -600, 1 / Quad(600),
                          Quad(1) / 1000, ldexpq(1, 40), ldexpq(1, -40), ldexpq(1, -41)};
  for (int i = 0; i < 3001; ++i) {
    const Quad m = mant(gen) * (i % 2 ? 1 : -1);
    xs.push_back(ldexpq(m * (1 + ldexpq(Quad(i), -80)), i % 3 ? expo(gen) % 11 : expo(gen)));
  }
  for (int n = 30; n <= 41; ++n) {
    SCOPED_TRACE(n);
    DD unused;
    EXPECT_FALSE(FofxDd(nanq(""), n, &unused));
    std::vector<DD> values(xs.size());
    std::unique_ptr<bool[]> has(new bool[xs.size()]);
    FofxDdColumn(xs.data(), xs.size(), n, values.data(), has.get());
    for (size_t i = 0; i < xs.size(); ++i) {
      DD one;
      const bool want = FofxDd(xs[i], n, &one);
      ASSERT_EQ(has[i], want) << static_cast<double>(xs[i]);
      if (want) {
        EXPECT_TRUE(std::memcmp(&one, &values[i], sizeof one) == 0) << static_cast<double>(xs[i]);
      }
    }
  }
}

}  // namespace
}  // namespace velto::engine
