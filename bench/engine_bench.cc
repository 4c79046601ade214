// SPDX-License-Identifier: MIT
// The engine alone on large selections: the synthetic table of the engine's
// tests (tests/engine/synthetic.h: y and eight variables in 0.5..20, all of
// functions 1 to 40 suitable), automatic selection of 20 terms in single
// precision, at 100,000 and 1,000,000 points, with 1 to 15 threads.
//
// BM_Select/<points>/<threads>: one selection, start to end (the basis
//   values formed, twenty steps). Counters: peak_MB, the peak resident
//   memory of the process during the selection, the table included (Linux:
//   VmHWM, reset before the run); terms; fingerprint, a hash of every step's
//   figures and the final coefficients, which must be the same for every
//   thread count at one size (targets: 1,000,000 points under 5 s and
//   2 GB).
// BM_FusedSums/<kind>: one pass of the double selection's fused sums over
//   1,000,000 points of four variables against a residual (kind 0..6 the
//   families of engine/shared_sums.h from kept shared values, 7 the
//   families with a logarithm, root or exponential formed afresh, 8 the
//   positive powers, 9 and 10 the reciprocals -1..-4 and -5..-9): a
//   millisecond is a nanosecond a point.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/power_sums.h"
#include "engine/selection.h"
#include "engine/shared_sums.h"
#include "engine/synthetic.h"

namespace velto::engine {
namespace {

const testing::Synthetic& Table(long points) {
  static std::map<long, testing::Synthetic> tables;
  auto it = tables.find(points);
  if (it == tables.end()) it = tables.emplace(points, testing::MakeSynthetic(points)).first;
  return it->second;
}

// Peak resident memory in MB since the last reset; -1 where unknown.
double PeakMB() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1.0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

uint64_t Mix(uint64_t h, const void* p, size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

void BM_Select(benchmark::State& state) {
  const long m = state.range(0);
  const int threads = static_cast<int>(state.range(1));
  const testing::Synthetic& t = Table(m);
  Problem<float> p;
  p.points = m;
  p.y = {t.column(0), 1};
  for (int j = 1; j <= testing::kSyntheticVars; ++j)
    p.x.push_back({j + 1, {t.column(j), 1}, TrigChoice(SuitableFunctions(0.5f, 20.0f), false)});
  SelectOptions o;
  o.limit = 20;
  o.threads = threads;
  double peak = 0.0;
  uint64_t print = 0;
  size_t terms = 0;
  for (auto _ : state) {
    ResetPeak();
    std::vector<float> design(static_cast<size_t>(m) * 20), coef(20), resid(static_cast<size_t>(m));
    const ForwardSelection<float> sel =
        Select<Single>(p, o, Matrix<float>{design.data(), m, 1}, coef.data(), resid.data());
    peak = PeakMB();
    terms = sel.terms.size();
    print = 14695981039346656037ull;
    for (const Step<float>& s : sel.steps) {
      print = Mix(print, &s.term, sizeof s.term);
      print = Mix(print, &s.residual, sizeof s.residual);
      print = Mix(print, &s.compactness, sizeof s.compactness);
      print = Mix(print, &s.F, sizeof s.F);
    }
    print = Mix(print, coef.data(), coef.size() * sizeof(float));
  }
  state.counters["peak_MB"] = peak;
  state.counters["terms"] = static_cast<double>(terms);
  state.counters["fingerprint"] = static_cast<double>(print % 1000000007ull);
}
BENCHMARK(BM_Select)
    ->ArgsProduct({{100000}, {1, 4, 8, 15}})
    ->ArgsProduct({{1000000}, {1, 4, 8, 15}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FusedSums(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const long m = 1000000;
  const testing::Synthetic& t = Table(m);
  std::vector<double> xq(static_cast<size_t>(m) * kSharedLanes), tq(xq.size()),
      r(static_cast<size_t>(m));
  for (long i = 0; i < m; ++i) {
    r[static_cast<size_t>(i)] = t.column(0)[i];
    for (int v = 0; v < kSharedLanes; ++v)
      xq[static_cast<size_t>(i * kSharedLanes + v)] = t.column(v + 1)[i];
  }
  double sums[kPowerExponents * kPowerLanes] = {};
  const bool fresh = kind == 7;
  const int family = fresh ? 1 : kind;  // afresh: the cube roots, the dearest
  if (kind < kFamilies) SharedValues(static_cast<Family>(family), xq.data(), m, 0xFu, tq.data());
  for (auto _ : state) {
    if (kind <= 7)
      SharedSums(static_cast<Family>(family), xq.data(), fresh ? nullptr : tq.data(), 0xFu, m,
                 r.data(), nullptr, sums);
    else
      PowerSums(xq.data(), m, r.data(), nullptr, PowerKinds{kind == 8, kind == 9, kind == 10}, sums);
    benchmark::DoNotOptimize(sums);
  }
}
BENCHMARK(BM_FusedSums)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto::engine
