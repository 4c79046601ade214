// SPDX-License-Identifier: MIT
// The sums of the integer powers formed in registers are those of the loop
// over IntPower's values, bit for bit: every exponent, every lane count,
// with and without weights, sums against a residual and sums of squares,
// over more points than one block and over values whose powers overflow,
// vanish, change sign or are zero.
#include "engine/power_sums.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/int_power.h"

namespace velto::engine {
namespace {

const std::vector<double> kAwkward = {-3.5, -1.0, -1e-300, -0.0, 0.0,  1e-300, 1e-40, 0.3,
                                      1.0,  2.0,  2.5,     7.25, 1e10, 1e40,   1e300, -1e300};

// The rule: each sum carried over the points in order, value by value.
double Reference(const std::vector<double>& x, const std::vector<double>* r,
                 const std::vector<double>* w, int e, double start) {
  double s = start;
  for (size_t i = 0; i < x.size(); ++i) {
    double p = IntPower(x[i], e);
    if (w) p = p * (*w)[i];
    s = s + (r ? (*r)[i] * p : p * p);
  }
  return s;
}

// Lane v's values: ordinary ones over more than two blocks, whose sums stay
// finite so that any product taken in another order shows; or the awkward
// values, each lane beginning at another of them.
std::vector<std::vector<double>> Lanes(bool awkward, long m) {
  std::vector<std::vector<double>> x(kPowerLanes, std::vector<double>(static_cast<size_t>(m)));
  for (int v = 0; v < kPowerLanes; ++v)
    for (long i = 0; i < m; ++i)
      x[static_cast<size_t>(v)][static_cast<size_t>(i)] =
          awkward ? kAwkward[static_cast<size_t>(i + 2 * v) % kAwkward.size()]
                  : (i % 3 == 0 ? -1.0 : 1.0) * (0.3 + 0.0137 * static_cast<double>((i * (v + 3)) % 401));
  return x;
}

TEST(PowerSums, EveryExponentLaneAndFormIsTheLoopOverIntPower) {
  for (const bool awkward : {false, true}) {
    const long m = awkward ? static_cast<long>(kAwkward.size()) : 700;
    const std::vector<std::vector<double>> x = Lanes(awkward, m);
    std::vector<double> xq(static_cast<size_t>(m) * kPowerLanes);
    std::vector<double> r(static_cast<size_t>(m)), w(static_cast<size_t>(m));
    for (long i = 0; i < m; ++i) {
      const size_t at = static_cast<size_t>(i);
      r[at] = (i % 5 == 0 ? -1.0 : 1.0) * (0.25 + 0.01 * static_cast<double>(i % 97));
      w[at] = 0.5 + 0.125 * static_cast<double>(i % 9);
      for (int v = 0; v < kPowerLanes; ++v) xq[at * kPowerLanes + static_cast<size_t>(v)] = x[static_cast<size_t>(v)][at];
    }
    for (const bool resid : {true, false})
      for (const bool weighted : {false, true})
        for (const PowerKinds kinds :
             {PowerKinds{true, false, false}, PowerKinds{false, true, false},
              PowerKinds{false, false, true}, PowerKinds{true, false, true}, PowerKinds{}}) {
          SCOPED_TRACE(::testing::Message()
                       << (awkward ? "awkward" : "ordinary") << ", resid " << resid
                       << ", weighted " << weighted << ", kinds " << kinds.positive
                       << kinds.reciprocal_low << kinds.reciprocal_high);
          const double start = resid ? 0.0 : 1e-19;
          std::vector<double> sums(kPowerExponents * kPowerLanes, start);
          sums[kPowerExponents * kPowerLanes - 1] = 42.0;  // carried on, or kept
          PowerSums(xq.data(), m, resid ? r.data() : nullptr, weighted ? w.data() : nullptr,
                    kinds, sums.data());
          for (int e = -9; e <= 9; ++e) {
            if (e == 0) continue;
            const bool asked =
                e > 0 ? kinds.positive : e >= -4 ? kinds.reciprocal_low : kinds.reciprocal_high;
            for (int v = 0; v < kPowerLanes; ++v) {
              const double got = sums[static_cast<size_t>(PowerRow(e) * kPowerLanes + v)];
              const double from = e == -9 && v == kPowerLanes - 1 ? 42.0 : start;
              const double want = asked ? Reference(x[static_cast<size_t>(v)], resid ? &r : nullptr,
                                                    weighted ? &w : nullptr, e, from)
                                        : from;
              EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
                  << "exponent " << e << " lane " << v;
            }
          }
        }
  }
}

}  // namespace
}  // namespace velto::engine
