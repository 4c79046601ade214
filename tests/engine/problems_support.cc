// SPDX-License-Identifier: MIT
#include "engine/problems.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/quad.h"

namespace velto::engine {

namespace {

// One generator stands behind all these draws, so a problem depends on the order and number of
// calls: a draw added or moved anywhere changes every value drawn after it for the same seed.
class Draw {
 public:
  explicit Draw(uint64_t seed) : rng_(seed) {}
  // The top 53 bits, as many as a double's significand holds, scaled by 2^-53: the result is exact
  // and lies in [0, 1), so 0 can occur and 1 cannot.
  double Uniform() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }
  // Needs lo <= hi; with hi = lo - 1 the remainder would be taken by zero.
  int Int(int lo, int hi) {  // lo..hi
    return lo + static_cast<int>(rng_() % static_cast<uint64_t>(hi - lo + 1));
  }
  double Sign() { return (rng_() & 1u) ? 1.0 : -1.0; }
  double Gauss() {  // Box-Muller
    // A zero is drawn again, since its logarithm is minus infinity.
    double u = Uniform();
    while (u == 0.0) u = Uniform();
    const double v = Uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }

 private:
  std::mt19937_64 rng_;
};

std::vector<double> RandomColumn(Draw& d, long long points) {
  const double kind = d.Uniform();
  double lo, hi;
  bool log_spread = false;
  // Kinds by share: below 0.55 positive, from 0.55 to 0.8 around zero, the rest negative.
  if (kind < 0.8 && kind >= 0.55) {  // around zero
    lo = -(0.5 + 4.5 * d.Uniform());
    hi = 0.5 + 4.5 * d.Uniform();
  } else {
    lo = std::pow(10.0, -1.0 + 2.0 * d.Uniform());
    // The end is about 2 to 100 times the start, so a positive range never touches zero.
    hi = lo * std::pow(10.0, 0.3 + 1.7 * d.Uniform());
    log_spread = d.Uniform() < 0.5;
    if (kind >= 0.8) {  // negative
      const double t = lo;
      // Mirroring swaps the ends to keep lo < hi: 1..100 becomes -100..-1.
      lo = -hi;
      hi = -t;
    }
  }
  std::vector<double> x(static_cast<size_t>(points));
  for (double& v : x) {
    const double u = d.Uniform();
    if (log_spread && lo > 0) v = lo * std::pow(hi / lo, u);
    else if (log_spread) v = hi * std::pow(lo / hi, u);
    else v = lo + (hi - lo) * u;
  }
  return x;
}

double Variance(const std::vector<double>& v) {
  double mean = 0.0;
  for (double a : v) mean += a;
  mean /= static_cast<double>(v.size());
  double s = 0.0;
  for (double a : v) s += (a - mean) * (a - mean);
  return s / static_cast<double>(v.size());
}

}  // namespace

ProblemSetting EasySetting(long long points) {
  ProblemSetting s;
  s.points = points;
  return s;
}

ProblemSetting HardSetting() {
  ProblemSetting s;
  s.min_vars = 1;
  s.max_vars = 8;
  s.min_terms = 4;
  s.max_terms = 5;
  s.points = 500;
  return s;
}

KnownFormula MakeProblem(uint64_t seed, const ProblemSetting& s) {
  Draw d(seed * 0x9E3779B97F4A7C15ull + 12345u);
  const int vars = d.Int(s.min_vars, s.max_vars);
  const int nterms = d.Int(std::max(s.min_terms, 1), s.max_terms);
  const size_t m = static_cast<size_t>(s.points);
  KnownFormula p;
  std::vector<std::vector<double>> x(static_cast<size_t>(vars));
  for (auto& col : x) col = RandomColumn(d, s.points);
  // Each pass chooses columns and functions afresh over the same x; the generator has moved on, so
  // a retry differs from the pass before.
  for (;;) {
    // Which column each term lies on.
    std::vector<int> on;
    if (nterms >= vars) {
      for (int v = 0; v < vars; ++v) on.push_back(v);
      while (static_cast<int>(on.size()) < nterms) on.push_back(d.Int(0, vars - 1));
    } else {
      std::vector<int> all;
      for (int v = 0; v < vars; ++v) all.push_back(v);
      // A partial shuffle: entries before k are settled and the swap partner comes from k onwards,
      // so no column is taken twice.
      for (int k = 0; k < nterms; ++k) {
        const int at = d.Int(k, vars - 1);
        std::swap(all[static_cast<size_t>(k)], all[static_cast<size_t>(at)]);
        on.push_back(all[static_cast<size_t>(k)]);
      }
    }
    // Distinct suitable functions.
    std::vector<FormulaTerm> terms;
    bool ok = true;
    for (int v : on) {
      const auto [lo, hi] = std::minmax_element(x[static_cast<size_t>(v)].begin(),
                                                x[static_cast<size_t>(v)].end());
      std::vector<int> suitable;
      for (int n = 2; n <= 40; ++n) {
        bool used = false;
        // Table column v + 2 holds x[v], as column 1 is y and column 0 stays empty.
        for (const FormulaTerm& t : terms) used = used || (t.column == v + 2 && t.function == n);
        if (!used && SuitQ(*lo, *hi, n)) suitable.push_back(n);
      }
      if (suitable.empty()) {
        ok = false;
        break;
      }
      terms.push_back({v + 2, suitable[static_cast<size_t>(d.Int(0, static_cast<int>(suitable.size()) - 1))], 0});
    }
    if (!ok) continue;
    std::vector<std::vector<double>> f;
    for (const FormulaTerm& t : terms) {
      std::vector<double> col(m);
      for (size_t i = 0; i < m; ++i)
        col[i] = static_cast<double>(FofxQ(x[static_cast<size_t>(t.column - 2)][i], t.function));
      f.push_back(col);
    }
    bool degenerate = false;
    // Written as a negation so that a NaN variance, as from infinite values, is refused along with
    // zero, by which the coefficients would be divided.
    for (const auto& col : f) degenerate = degenerate || !(Variance(col) > 0.0);
    if (degenerate) continue;
    // After 200 refused sets of coefficients the outer loop picks other terms.
    for (int attempt = 0; attempt < 200; ++attempt) {
      std::vector<double> coef;
      std::vector<double> signal(m, 0.0);
      for (size_t k = 0; k < terms.size(); ++k) {
        // Dividing by the term's standard deviation gives its part a deviation of 0.3 to 1,
        // whatever the function's scale.
        coef.push_back(d.Sign() * (0.3 + 0.7 * d.Uniform()) / std::sqrt(Variance(f[k])));
        for (size_t i = 0; i < m; ++i) signal[i] += coef[k] * f[k][i];
      }
      const double var = Variance(signal);
      bool shares = var > 0.0;
      // Measured against the variance of the sum, correlations included. Uncorrelated parts with
      // deviations 0.3 and 1 give the smaller 0.09 / 1.09, about 0.08, which passes at 0.05; a
      // third part of deviation 1 lowers it to about 0.04, and the set is refused.
      for (size_t k = 0; k < terms.size() && shares; ++k)
        shares = coef[k] * coef[k] * Variance(f[k]) >= s.min_share * var;
      if (!shares) continue;
      const double sd = std::sqrt(var);
      const double c0 = d.Sign() * (0.5 + 4.5 * d.Uniform()) * sd;
      // p is first written here, once a set is accepted, so refused attempts leave nothing behind
      // in its vectors.
      p.table.points = s.points;
      p.table.col.assign(static_cast<size_t>(vars) + 2, {});
      for (size_t i = 0; i < m; ++i)
        p.table.col[1].push_back(static_cast<Quad>(c0 + signal[i] + s.noise * sd * d.Gauss()));
      for (int v = 0; v < vars; ++v) {
        p.xcols.push_back(v + 2);
        for (size_t i = 0; i < m; ++i)
          p.table.col[static_cast<size_t>(v) + 2].push_back(x[static_cast<size_t>(v)][i]);
      }
      // Indices are sorted rather than terms, so that each coefficient stays with its term.
      std::vector<size_t> order(terms.size());
      for (size_t k = 0; k < order.size(); ++k) order[k] = k;
      std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return terms[a].column != terms[b].column ? terms[a].column < terms[b].column
                                                  : terms[a].function < terms[b].function;
      });
      p.truth.push_back({0, 1, 0});
      p.coef.push_back(c0);
      for (size_t k : order) {
        p.truth.push_back(terms[k]);
        p.coef.push_back(coef[k]);
      }
      return p;
    }
  }
}

std::string Describe(const std::vector<FormulaTerm>& terms) {
  std::string s;
  for (const FormulaTerm& t : terms) {
    if (!s.empty()) s += " + ";
    if (t.function == 1) {
      s += "1.";
      continue;
    }
    s += 'X';
    s += std::to_string(t.column);
    s += ':';
    s += TermName(t);
  }
  return s;
}

}  // namespace velto::engine
