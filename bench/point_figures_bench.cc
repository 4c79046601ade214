// SPDX-License-Identifier: MIT
// The second pass of the extended fit (the figures of each point), one
// block of 512 points at a time, one thread, by each kernel the processor
// has (point_lanes.h):
//
// BM_Figures/<kernel>/<terms>: the fitted values, leverages, PRESS and
//   Cook terms of a block from its basis values; counter "ns_point" is the
//   time a point (kernel 0 plain, 1 four lanes, 2 eight lanes).
// BM_Powers/<kernel>: x^-7 of a block (IntPower's products).
// BM_Roots/<kernel>: the cube root of a block (FofxDd's form).
// BM_FromQuads: a block of quadruple values converted to double-doubles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/point_lanes.h"

namespace velto::engine {
namespace {

using point_lanes::Kernel;

constexpr size_t kLen = 512;

struct Block {
  size_t n;
  std::vector<double> dh, dl, yh, yl, h, qh, ql, cook;
  std::vector<DD> coef, ri;
  explicit Block(size_t terms)
      : n(terms), dh(terms * kLen), dl(terms * kLen), yh(kLen), yl(kLen, 0.0), h(kLen), qh(kLen),
        ql(kLen), cook(kLen), coef(terms), ri(terms * terms) {
    for (size_t i = 0; i < dh.size(); ++i) {
      dh[i] = 0.5 + std::sin(0.37 * static_cast<double>(i));
      dl[i] = dh[i] * 1e-17;
    }
    for (size_t p = 0; p < kLen; ++p) yh[p] = 2.0 + std::cos(0.11 * static_cast<double>(p));
    for (size_t k = 0; k < n; ++k) coef[k] = DD(0.1 * static_cast<double>(k + 1));
    for (size_t j = 0; j < n; ++j)
      for (size_t k = 0; k <= j; ++k) ri[j * n + k] = DD(k == j ? 1.0 : 0.01);
  }
};

void BM_Figures(benchmark::State& state) {
  const Kernel kernel = static_cast<Kernel>(state.range(0));
  if (!point_lanes::Available(kernel)) {
    state.SkipWithError("kernel not available");
    return;
  }
  Block b(static_cast<size_t>(state.range(1)));
  for (auto _ : state) {
    point_lanes::FigureInput in;
    in.n = b.n;
    in.len = kLen;
    in.stride = kLen;
    in.d = {b.dh.data(), b.dl.data()};
    in.y = {b.yh.data(), b.yl.data()};
    in.coef = b.coef.data();
    in.ri = b.ri.data();
    in.ns2 = DD(0.5);
    point_lanes::FigureOutput out;
    out.h = b.h.data();
    out.q2 = {b.qh.data(), b.ql.data()};
    out.cook = b.cook.data();
    point_lanes::Figures(kernel, in, out);
    benchmark::DoNotOptimize(b.cook.data());
  }
  state.counters["ns_point"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kLen,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Figures)->ArgsProduct({{0, 1, 2}, {10, 20}})->Unit(benchmark::kMicrosecond);

void BM_Powers(benchmark::State& state) {
  const Kernel kernel = static_cast<Kernel>(state.range(0));
  if (!point_lanes::Available(kernel)) {
    state.SkipWithError("kernel not available");
    return;
  }
  Block b(1);
  for (auto _ : state) {
    point_lanes::Powers(kernel, {b.dh.data(), b.dl.data()}, kLen, -7, {b.qh.data(), b.ql.data()});
    benchmark::DoNotOptimize(b.qh.data());
  }
}
BENCHMARK(BM_Powers)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_Roots(benchmark::State& state) {
  const Kernel kernel = static_cast<Kernel>(state.range(0));
  if (!point_lanes::Available(kernel)) {
    state.SkipWithError("kernel not available");
    return;
  }
  Block b(1);
  for (auto _ : state) {
    point_lanes::Roots(kernel, 23, {b.dh.data(), b.dl.data()}, kLen, {b.qh.data(), b.ql.data()});
    benchmark::DoNotOptimize(b.qh.data());
  }
}
BENCHMARK(BM_Roots)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_FromQuads(benchmark::State& state) {
  std::vector<Quad> q(kLen);
  for (size_t p = 0; p < kLen; ++p) q[p] = static_cast<Quad>(1.0 + static_cast<double>(p)) / 3;
  Block b(1);
  for (auto _ : state) {
    point_lanes::FromQuads(q.data(), kLen, {b.qh.data(), b.ql.data()});
    benchmark::DoNotOptimize(b.qh.data());
  }
}
BENCHMARK(BM_FromQuads)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velto::engine
