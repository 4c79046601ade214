// SPDX-License-Identifier: MIT
#include "batch/double_policy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/selection.h"
#include "engine/shared_sums.h"
#include "engine/synthetic.h"

namespace velto::batch {
namespace {

// The column form is the value form, bit for bit, for every function, over
// values of both signs, zero, tiny and huge ones, with a stride.
TEST(DoublePolicy, ColumnsAreTheValuesBitForBit) {
  const std::vector<double> x = {-3.5, -1.0, -1e-300, 0.0, 1e-300, 0.3,   1.0,
                                 2.0,  2.5,  7.25,    1e10, 1e40,  1e300, -1e300};
  const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(x.size());
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE(n);
    std::vector<double> out(x.size() * 2, 0.0);
    FofxDColumn(x.data(), m, n, out.data(), 2);
    for (size_t i = 0; i < x.size(); ++i)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(out[2 * i]),
                std::bit_cast<std::uint64_t>(FofxD(x[i], n)))
          << "x = " << x[i];
  }
}

// The group form is the value form, bit for bit, for groups that share
// logarithms, roots and exponentials and groups that share none, over more
// points than one chunk of its shared values.
TEST(DoublePolicy, GroupsAreTheValuesBitForBit) {
  std::vector<double> x = {-3.5, -1.0, -1e-300, -0.0, 0.0, 1e-300, 0.3, 1.0, 2.0, 2.5,
                           7.25, 1e10,  1e40,    1e300, -1e300};
  for (int i = 0; i < 600; ++i) x.push_back(-30.0 + 0.1 * i);
  const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(x.size());
  const std::vector<std::vector<int>> groups = {
      {2, 3, 4, 5, 6, 7, 8, 9},      {18, 19, 20, 21, 22, 23, 24, 25},
      {26, 27, 28, 29, 30, 31, 32, 33}, {34, 35, 36, 37, 38, 39, 40},
      {1, 20, 24, 29, 41, 55, 60},   {40, 21, 31, 12}};
  for (const std::vector<int>& g : groups) {
    const int count = static_cast<int>(g.size());
    std::vector<double> out(x.size() * 8, 0.0);
    FofxDGroup(x.data(), m, g.data(), count, out.data(), 8);
    for (int k = 0; k < count; ++k) {
      SCOPED_TRACE(g[static_cast<size_t>(k)]);
      for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(out[8 * i + static_cast<size_t>(k)]),
                  std::bit_cast<std::uint64_t>(FofxD(x[i], g[static_cast<size_t>(k)])))
            << "x = " << x[i];
    }
  }
}

// The shared-value sums are those of the loop over FofxD's values, bit for
// bit, for every family: kept shared values and values formed in the
// kernel, every lane count, a lane left out, with and without weights,
// against a residual and of squares; over more points than one block of
// ordinary values (finite sums, where any change of order shows) and over
// values below zero (NaN for the roots), zero, tiny and huge ones.
TEST(DoublePolicy, SharedSumsAreTheLoopOverTheValues) {
  constexpr size_t kL = engine::kSharedLanes;
  const std::vector<double> awkward = {-3.5, -1.0, -1e-300, -0.0, 0.0,  1e-300, 0.3, 1.0,
                                       2.0,  2.5,  7.25,    800.0, 1e10, 1e300, -1e300};
  for (const bool odd : {false, true}) {
    const long m = odd ? static_cast<long>(awkward.size()) : 600;
    const size_t points = static_cast<size_t>(m);
    std::vector<double> xq(points * kL), r(points), w(points);
    for (size_t i = 0; i < points; ++i) {
      r[i] = (i % 5 == 0 ? -1.0 : 1.0) * (0.25 + 0.01 * static_cast<double>(i % 97));
      w[i] = 0.5 + 0.125 * static_cast<double>(i % 9);
      for (size_t v = 0; v < kL; ++v)
        xq[i * kL + v] = odd ? awkward[(i + 3 * v) % awkward.size()]
                             : 0.2 + 0.0173 * static_cast<double>((i * (v + 3)) % 397);
    }
    for (int fam = 0; fam < engine::kFamilies; ++fam) {
      const engine::Family family = static_cast<engine::Family>(fam);
      int count = 0;
      const int* funs = engine::FamilyFunctions(family, &count);
      for (const unsigned lanes : {0xFu, 0xDu, 0x1u})  // 0xD: lane 1 left out
        for (const bool kept : {false, true})
          for (const bool resid : {true, false})
            for (const bool weighted : {false, true}) {
              SCOPED_TRACE(::testing::Message() << (odd ? "awkward" : "ordinary") << ", family "
                                                << fam << ", lanes " << lanes << ", kept " << kept
                                                << ", resid " << resid << ", weighted " << weighted);
              std::vector<double> tq(points * kL, -7.0);
              engine::SharedValues(family, xq.data(), m, lanes, tq.data());
              const bool keeps = kept && family != engine::Family::kSquareRoot &&
                                 family != engine::Family::kFourthRoot;
              const double start = resid ? 0.0 : 1e-19;
              std::vector<double> sums(engine::kSharedFunctions * kL, start);
              engine::SharedSums(family, xq.data(), keeps ? tq.data() : nullptr, lanes, m,
                                 resid ? r.data() : nullptr, weighted ? w.data() : nullptr,
                                 sums.data());
              for (int k = 0; k < count; ++k)
                for (size_t v = 0; v < kL; ++v) {
                  double want = start;
                  if (lanes >> v & 1u)
                    for (size_t i = 0; i < points; ++i) {
                      double p = FofxD(xq[i * kL + v], funs[k]);
                      if (weighted) p = p * w[i];
                      want = want + (resid ? r[i] * p : p * p);
                    }
                  const double got = sums[static_cast<size_t>(k) * kL + v];
                  // Any NaN for a NaN: which of two NaNs an addition keeps
                  // follows the order of its operands, the compiler's choice.
                  if (std::isnan(want) && std::isnan(got)) continue;
                  EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
                      << "function " << funs[k] << " lane " << v;
                }
            }
    }
  }
}

struct SelectRun {
  engine::ForwardSelection<double> sel;
  std::vector<double> design, coef, resid;
};

// The double policy with every basis value formed as a value, the integer
// powers too (no kIntPowers): kept or formed afresh like the others.
struct PowersAsValues {
  using Stored = double;
  using Wide = double;
  static double Widen(double x) { return x; }
  static double Round(double x) { return x; }
  static double AddProduct(double s, double a, double b) { return s + a * b; }
  static double Basis(double x, int n) { return FofxD(x, n); }
  static void BasisGroup(const double* x, std::ptrdiff_t m, const int* fun, int count,
                         double* out, std::ptrdiff_t stride) {
    FofxDGroup(x, m, fun, count, out, stride);
  }
  static void BasisColumn(const double* x, std::ptrdiff_t m, int n, double* out,
                          std::ptrdiff_t stride) {
    FofxDColumn(x, m, n, out, stride);
  }
  static constexpr bool kDoubleSums = true;
  static bool Finite(double x) { return std::isfinite(x); }
};

template <engine::Arithmetic P = DoubleArithmetic>
SelectRun SelectDouble(const engine::Problem<double>& p, int threads, std::size_t basis_bytes,
                       int top = 0) {
  const int limit = 20;
  SelectRun r;
  r.design.assign(static_cast<size_t>(p.points * limit), 0.0);
  r.coef.assign(static_cast<size_t>(limit), 0.0);
  r.resid.assign(static_cast<size_t>(p.points), 0.0);
  engine::SelectOptions o;
  o.limit = limit;
  o.threads = threads;
  o.basis_bytes = basis_bytes;
  o.top = top;
  r.sel = engine::Select<P>(p, o, engine::Matrix<double>{r.design.data(), p.points, 1},
                                           r.coef.data(), r.resid.data());
  return r;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The forward rules in double give the same bits whatever the threads and
// whichever groups keep their values (none, some, all), with and without
// weights: the groups formed afresh a block at a time, the kept ones and
// the design columns formed one value at a time agree; with many threads
// the kinds of functions of four variables are shared among more tasks. One variable takes
// the sines and cosines too, one only the functions without roots and
// logarithms.
TEST(DoublePolicy, ForwardRulesSameWhateverThreadsAndKeptValues) {
  const long m = 5000;
  const engine::testing::Synthetic s = engine::testing::MakeSynthetic(m);
  std::vector<std::vector<double>> cols(engine::testing::kSyntheticVars + 1);
  for (int c = 0; c <= engine::testing::kSyntheticVars; ++c)
    cols[static_cast<size_t>(c)].assign(s.column(c), s.column(c) + m);
  std::vector<double> scale(static_cast<size_t>(m)), scaled_y(static_cast<size_t>(m));
  for (long i = 0; i < m; ++i) {
    scale[static_cast<size_t>(i)] = 0.5 + static_cast<double>(i % 7) * 0.25;
    scaled_y[static_cast<size_t>(i)] = cols[0][static_cast<size_t>(i)] * scale[static_cast<size_t>(i)];
  }
  for (const bool weighted : {false, true}) {
    SCOPED_TRACE(weighted ? "weighted" : "unweighted");
    engine::Problem<double> p;
    p.points = m;
    p.y = {weighted ? scaled_y.data() : cols[0].data(), 1};
    p.scale = weighted ? scale.data() : nullptr;
    for (int j = 1; j <= engine::testing::kSyntheticVars; ++j) {
      engine::Candidates c = engine::TrigChoice(engine::SuitableFunctions(0.5f, 20.0f), false);
      if (j == 2) c = engine::SuitableFunctions(0.5f, 3.0f);
      if (j == 3)
        for (int f = 20; f <= 31; ++f) c[static_cast<size_t>(f)] = false;
      p.x.push_back({j + 1, {cols[static_cast<size_t>(j)].data(), 1}, c});
    }
    const SelectRun ref = SelectDouble(p, 1, std::size_t{1} << 32, 400);
    ASSERT_EQ(ref.sel.status, engine::Status::kOk);
    ASSERT_GE(ref.sel.steps.size(), 5u);
    {
      // The powers' sums formed in registers are those of their stored
      // values: every candidate's score of the last step, bit for bit.
      SCOPED_TRACE("powers as values");
      const SelectRun r = SelectDouble<PowersAsValues>(p, 2, std::size_t{1} << 32, 400);
      ASSERT_EQ(r.sel.best.size(), ref.sel.best.size());
      for (size_t k = 0; k < r.sel.best.size(); ++k) {
        EXPECT_EQ(r.sel.best[k].term, ref.sel.best[k].term) << k;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.sel.best[k].score),
                  std::bit_cast<std::uint64_t>(ref.sel.best[k].score))
            << k;
      }
      EXPECT_EQ(r.sel.terms, ref.sel.terms);
      EXPECT_TRUE(SameBits(r.resid, ref.resid));
      // Kept values copied against design columns formed a block at a time.
      EXPECT_TRUE(SameBits(r.design, ref.design));
    }
    const std::size_t group = static_cast<std::size_t>(m) * 8 * sizeof(double);
    const struct {
      int threads;
      std::size_t bytes;
    } ways[] = {{4, std::size_t{1} << 32}, {3, 0},  {2, 11 * group},
                {1, 3 * group},            {15, 0}, {9, std::size_t{1} << 32}};
    for (const auto& w : ways) {
      SCOPED_TRACE(::testing::Message() << w.threads << " threads, " << w.bytes << " bytes");
      const SelectRun r = SelectDouble(p, w.threads, w.bytes);
      ASSERT_EQ(r.sel.steps.size(), ref.sel.steps.size());
      for (size_t k = 0; k < r.sel.steps.size(); ++k) {
        EXPECT_EQ(r.sel.steps[k].term, ref.sel.steps[k].term) << k;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.sel.steps[k].residual),
                  std::bit_cast<std::uint64_t>(ref.sel.steps[k].residual))
            << k;
      }
      EXPECT_EQ(r.sel.terms, ref.sel.terms);
      EXPECT_TRUE(SameBits(r.coef, ref.coef));
      EXPECT_TRUE(SameBits(r.resid, ref.resid));
      EXPECT_TRUE(SameBits(r.design, ref.design));
    }
  }
}

// No function of 2 to 40 to try: with no variable at all there is no first
// term; with a variable that takes only the constant, the constant is it.
TEST(DoublePolicy, ForwardRulesWithoutPowersRootsOrExponentials) {
  const std::vector<double> x = {0.5, 1.5, 2.5};
  for (const bool variable : {false, true}) {
    SCOPED_TRACE(variable ? "a variable that takes the constant only" : "no variable");
    engine::Problem<double> p;
    p.points = 3;
    p.y = {x.data(), 1};
    if (variable) {
      engine::Candidates c;
      c[1] = true;
      p.x.push_back({2, {x.data(), 1}, c});
    }
    const SelectRun r = SelectDouble(p, 2, std::size_t{1} << 20);
    if (!variable) {
      EXPECT_EQ(r.sel.status, engine::Status::kNoFirstTerm);
      continue;
    }
    ASSERT_EQ(r.sel.status, engine::Status::kOk);
    EXPECT_EQ(r.sel.terms, (std::vector<engine::Term>{engine::Term{0, 1}}));
  }
}

}  // namespace
}  // namespace velto::batch
