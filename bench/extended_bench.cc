// SPDX-License-Identifier: MIT
// The interactive program's rules in the batch program's extended precision
// against its single precision, on the interactive worst case (500 points,
// 8 variables, all of functions 1 to 40 suitable, automatic selection of at
// most 20 terms: tests/fit/fixtures/worst8.dat), one thread, through the
// engine's selection (Select) with the Single and the Extended policy.
//
// BM_VeltoRules<Single>, <Extended>, <DoubleDouble>: one selection each.
// BM_ExtendedOverSingle: both in turn in the same run; counter "ratio" is
//   the extended time over the single time (target: at most 5).
// BM_SelectBest/<setting>: the best-subset search (select_best.h) on the
//   benchmark formulas of tests/engine/problems.h, seeds 1..20 each
//   iteration (easy at 500 points: target under 1 s a problem; hard:
//   under 10 s), with 4 threads; counter "found" out of 20.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/extended_policies.h"
#include "engine/problems.h"
#include "engine/select_best.h"
#include "engine/selection.h"

namespace velto::engine {
namespace {

struct Worst {
  long points = 0;
  std::vector<std::vector<double>> col;  // y, x1..x8
};

const Worst& WorstCase() {
  static const Worst w = [] {
    Worst t;
    std::ifstream in(std::string(VELTO_SOURCE_DIR) + "/tests/fit/fixtures/worst8.dat");
    std::string line;
    t.col.assign(9, {});
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::vector<double> v;
      double d;
      while (s >> d) v.push_back(d);
      if (v.size() != 9 || !s.eof()) continue;
      for (size_t c = 0; c < 9; ++c) t.col[c].push_back(v[c]);
      ++t.points;
    }
    return t;
  }();
  return w;
}

template <class P>
double RunVelto() {
  using T = typename P::Stored;
  const Worst& w = WorstCase();
  std::vector<std::vector<T>> data(9);
  for (size_t c = 0; c < 9; ++c)
    for (double v : w.col[c]) data[c].push_back(T(static_cast<float>(v)));
  Problem<T> p;
  p.points = w.points;
  p.y = {data[0].data(), 1};
  for (int j = 1; j <= 8; ++j)
    p.x.push_back({j + 1, {data[static_cast<size_t>(j)].data(), 1},
                   TrigChoice(SuitableFunctions(0.5f, 20.0f), false)});
  SelectOptions o;
  o.limit = 20;
  o.threads = 1;
  std::vector<T> design(static_cast<size_t>(w.points) * 20), coef(20), resid(static_cast<size_t>(w.points));
  const auto t0 = std::chrono::steady_clock::now();
  const ForwardSelection<T> sel =
      Select<P>(p, o, Matrix<T>{design.data(), w.points, 1}, coef.data(), resid.data());
  benchmark::DoNotOptimize(sel.terms.size());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <class P>
void BM_VeltoRules(benchmark::State& state) {
  for (auto _ : state) RunVelto<P>();
}
BENCHMARK_TEMPLATE(BM_VeltoRules, Single)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_VeltoRules, Extended)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_VeltoRules, DoubleDouble)->Unit(benchmark::kMillisecond);

void BM_ExtendedOverSingle(benchmark::State& state) {
  double single = 1e30, extended = 1e30;
  for (auto _ : state) {
    single = std::min(single, RunVelto<Single>());
    extended = std::min(extended, RunVelto<Extended>());
  }
  state.counters["single_ms"] = single * 1e3;
  state.counters["extended_ms"] = extended * 1e3;
  state.counters["ratio"] = extended / single;
}
BENCHMARK(BM_ExtendedOverSingle)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SelectBest(benchmark::State& state) {
  const bool hard = state.range(0) == 1;
  const ProblemSetting s = hard ? HardSetting() : EasySetting(500);
  std::vector<KnownFormula> problems;
  for (uint64_t seed = 1; seed <= 20; ++seed) problems.push_back(MakeProblem(seed, s));
  int found = 0;
  for (auto _ : state) {
    found = 0;
    for (const KnownFormula& pb : problems) {
      BestOptions o;
      o.threads = 4;
      const SelectResult r = SelectBest(pb.table, pb.ycol, pb.xcols, o);
      found += r.status == ExtStatus::kFit && Describe(r.terms) == Describe(pb.truth) ? 1 : 0;
    }
  }
  state.counters["found"] = found;
  state.counters["per_problem_s"] = benchmark::Counter(
      20.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(hard ? "hard" : "easy, 500 points");
}
BENCHMARK(BM_SelectBest)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace velto::engine
