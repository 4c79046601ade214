// SPDX-License-Identifier: MIT
// How often the best-subset choice of terms finds exactly the true terms of
// known formulas, and how long it takes: select_rates [setting [first
// count [threads]]], setting "easy" (a constant and 1 to 3 terms of 1 to 3
// variables, 60 points), "easy500" (the same at 500 points) or "hard" (4 or
// 5 terms over 1 to 8 variables, 500 points); seeds first..first+count-1
// (default 1..20); threads 0 for the machine's. One line a problem, then
// the rate and the times. A fifth argument "greedy" runs the yardstick
// instead: forward selection from the constant, stopped by BIC. The
// settings "noisy" (easy, noise 0.3 of y's deviation) and "noisyhard" (hard,
// noise 0.03) make the constant hard to tell from its absence: a miss that
// leaves the constant out says so, with the log-likelihood of the choice
// below that of the true terms (m/2 ln of the ratio of the residuals), and
// the last line counts them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/problems.h"
#include "engine/select_best.h"

using namespace velto::engine;

namespace {

// The yardstick: forward selection by least squares from the constant, one
// term a step (the one that lowers the residual most), stopped when BIC
// stops falling.
std::vector<FormulaTerm> GreedyBic(const KnownFormula& pb) {
  std::vector<FormulaTerm> cand;
  for (int c : pb.xcols) {
    const RangeQ r = ColumnRangeQ(pb.table, c);
    for (int n = 2; n <= 40; ++n)
      if (SuitQ(r.min, r.max, n)) cand.push_back({c, n, 0});
  }
  std::vector<FormulaTerm> terms{{0, 1, 0}};
  double bic = FitTermsQ(pb.table, pb.ycol, terms).bic;
  for (;;) {
    double best = bic;
    FormulaTerm pick{};
    for (const FormulaTerm& t : cand) {
      bool in = false;
      for (const FormulaTerm& u : terms) in = in || (u.column == t.column && u.function == t.function);
      if (in) continue;
      std::vector<FormulaTerm> trial = terms;
      trial.push_back(t);
      const ExtFit f = FitTermsQ(pb.table, pb.ycol, trial);
      if (f.status == ExtStatus::kFit && f.bic < best) {
        best = f.bic;
        pick = t;
      }
    }
    if (!(best < bic)) break;
    bic = best;
    terms.push_back(pick);
  }
  std::sort(terms.begin(), terms.end(), [](const FormulaTerm& a, const FormulaTerm& b) {
    return a.column != b.column ? a.column < b.column : a.function < b.function;
  });
  return terms;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string setting = argc > 1 ? argv[1] : "easy";
  const long long first = argc > 2 ? std::atoll(argv[2]) : 1;
  const long long count = argc > 3 ? std::atoll(argv[3]) : 20;
  const int threads = argc > 4 ? std::atoi(argv[4]) : 0;
  const bool greedy = argc > 5 && std::string(argv[5]) == "greedy";
  ProblemSetting s = setting == "hard" || setting == "noisyhard" ? HardSetting()
                     : setting == "easy500" ? EasySetting(500)
                                            : EasySetting(60);
  if (setting == "noisy") s.noise = 0.3;
  if (setting == "noisyhard") s.noise = 0.03;
  int dropped = 0;
  int found = 0;
  double total = 0.0, worst = 0.0;
  for (long long seed = first; seed < first + count; ++seed) {
    const KnownFormula pb = MakeProblem(static_cast<uint64_t>(seed), s);
    BestOptions o;
    o.threads = threads;
    const auto t0 = std::chrono::steady_clock::now();
    SelectResult r;
    if (greedy) {
      r.terms = GreedyBic(pb);
      r.status = ExtStatus::kFit;
      r.fit = FitTermsQ(pb.table, pb.ycol, r.terms);
    } else {
      r = SelectBest(pb.table, pb.ycol, pb.xcols, o);
    }
    const double sec =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    total += sec;
    if (sec > worst) worst = sec;
    const bool ok = r.status == ExtStatus::kFit && r.terms.size() == pb.truth.size() &&
                    [&] {
                      for (size_t k = 0; k < r.terms.size(); ++k)
                        if (r.terms[k].column != pb.truth[k].column ||
                            r.terms[k].function != pb.truth[k].function)
                          return false;
                      return true;
                    }();
    found += ok ? 1 : 0;
    std::printf("seed %4lld %s %6.3f s  vars %zu  true %s\n", seed, ok ? "found" : "MISSED", sec,
                pb.xcols.size(), Describe(pb.truth).c_str());
    if (!ok) {
      const ExtFit tf = FitTermsQ(pb.table, pb.ycol, pb.truth);
      std::printf("            chosen %s\n            residual chosen %.6g, true %.6g\n",
                  Describe(r.terms).c_str(), r.fit.residual, tf.residual);
      if (r.status == ExtStatus::kFit && !r.fit.has_constant) {
        ++dropped;
        std::printf("            constant left out: log-likelihood %.3f below the truth\n",
                    0.5 * static_cast<double>(pb.table.points) *
                        std::log(r.fit.residual / tf.residual));
      }
      for (int c : pb.xcols) {
        const RangeQ rg = ColumnRangeQ(pb.table, c);
        std::printf("            X%d in %.4g..%.4g\n", c, static_cast<double>(rg.min),
                    static_cast<double>(rg.max));
      }
    }
    std::fflush(stdout);
  }
  std::printf("%s: found %d of %lld (%d misses without the constant); mean %.3f s, worst %.3f s a "
              "problem\n",
              setting.c_str(), found, count, dropped, total / static_cast<double>(count), worst);
  return 0;
}
