// SPDX-License-Identifier: MIT
// The statistics of a least-squares fit, one routine for velto-fit's fits in
// either precision, formed in a wide type W (double for the single-precision
// fits, Quad for the extended ones) and rounded to double once. The
// definitions are those of ext_fit.h:
//   dof          m - n; s^2 = S / dof; residual_sd s.
//   r2           1 - S / spread, spread the sum of squares of y about its
//                mean when the model has the constant, about 0 when not;
//                NaN when spread is 0 (y is constant, or all 0 without the
//                constant: nothing to explain; r2_note says so), and 0 for
//                the constant alone (it explains nothing about the mean).
//   r2_adjusted  1 - (1 - r2) (m - 1) / dof with the constant, else
//                1 - (1 - r2) m / dof; NaN where r2 is, 0 where r2 is 0
//                for the constant alone.
//   F_statistic  the F statistic about the mean, as R's summary.lm gives
//                it: with the constant ((spread - S) / (n - 1)) / s^2 on
//                n - 1 and dof degrees of freedom (NaN for the constant
//                alone, which has none); without it ((spread - S) / n) /
//                s^2 on n and dof. F_p its upper tail probability.
//   aic, bic     m ln(2 pi S / m) + m - sum ln w_i + 2 (n + 1) and
//                ... + (n + 1) ln m (the weights' term 0 unweighted; S the
//                weighted residual); minus infinity when S = 0.
//   std_error    s sqrt(v_k), v_k = ((X'X)^-1)_kk as given (NaN when not
//                known; a negative v_k, which no inverse has, gives NaN).
//   t            coef / std_error (an infinity, or NaN for 0 / 0).
//   p            two-sided, Student's t with dof degrees of freedom: 0 for
//                an infinite t, NaN for a NaN one.
//   ci95         coef -/+ q std_error, q the 0.975 quantile of that t.
//   exact        the caller's word that the fit is exact (its residual at
//                the level of rounding): t, p, F_statistic and F_p are then
//                NaN, as they measure nothing but rounding.
// The distribution is Boost.Math's with errors reported through values,
// never thrown. REQUIRES: m > n >= 1.
#ifndef VELTO_ENGINE_STATISTICS_H_
#define VELTO_ENGINE_STATISTICS_H_

#include <vector>

#include "engine/quad.h"

namespace velto::engine {

struct TermStatistics {
  double std_error = 0.0;
  double t = 0.0;
  double p = 0.0;
  double ci95_low = 0.0;
  double ci95_high = 0.0;
};

struct FitStatistics {
  bool exact = false;
  long long dof = 0;
  double residual_sd = 0.0;
  double r2 = 0.0;
  double r2_adjusted = 0.0;
  double aic = 0.0;
  double bic = 0.0;
  double F_statistic = 0.0;
  double F_p = 0.0;
  const char* r2_note = nullptr;  // why r2 is NaN, when it is
  std::vector<TermStatistics> terms;
};

// Student's t with dof degrees of freedom: the t with P(T > t) = upper,
// and the two-sided P(|T| >= |t|) (0 for an infinite t, NaN for a NaN one).
double StudentUpperQuantile(double upper, long long dof);
double StudentTwoSidedP(double t, long long dof);
// Fisher's F with d1 and d2 degrees of freedom: P(F >= f) (NaN for a NaN
// or infinite f).
double FisherUpperP(double f, long long d1, long long d2);

// The words of a fit whose t and p are not given, and of an R^2 that is
// not defined.
inline constexpr const char* kPerfectFitNote =
    "essentially perfect fit: t and p are not meaningful";
inline constexpr const char* kConstantYNote =
    "R-squared is not defined: the dependent values are all equal";
inline constexpr const char* kZeroYNote =
    "R-squared is not defined: the dependent values are all zero";

// coef and inverse_diagonal: n values each.
// log_weights: sum ln w_i of a weighted fit (0 unweighted).
template <class W>
FitStatistics StatisticsOf(long long m, int n, W S, W spread, bool has_constant, bool exact,
                           const W* coef, const W* inverse_diagonal, W log_weights = W(0));

extern template FitStatistics StatisticsOf<double>(long long, int, double, double, bool, bool,
                                                   const double*, const double*, double);
extern template FitStatistics StatisticsOf<Quad>(long long, int, Quad, Quad, bool, bool,
                                                 const Quad*, const Quad*, Quad);

// Copies the fit's summary figures (exact, dof, residual_sd, r2,
// r2_adjusted, aic, bic, F_statistic, F_p, r2_note) from any record that has
// them to another: from FitStatistics into the extended fit and velto-fit's
// report, and from the extended fit into the report.
template <class From, class To>
void CopySummary(const From& from, To* to) {
  to->exact = from.exact;
  to->dof = from.dof;
  to->residual_sd = from.residual_sd;
  to->r2 = from.r2;
  to->r2_adjusted = from.r2_adjusted;
  to->aic = from.aic;
  to->bic = from.bic;
  to->F_statistic = from.F_statistic;
  to->F_p = from.F_p;
  to->r2_note = from.r2_note;
}

}  // namespace velto::engine

#endif  // VELTO_ENGINE_STATISTICS_H_
