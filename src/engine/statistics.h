// The statistics of a least-squares fit, one routine for velto-fit's fits in
// either precision, formed in a wide type W (double for the single-precision
// fits, Quad for the extended ones) and rounded to double once. The
// definitions are those of ext_fit.h:
//   dof          m - n; s^2 = S / dof; residual_sd s.
//   r2           1 - S / spread, spread the sum of squares of y about its
//                mean when the model has the constant, about 0 when not;
//                1 when spread is 0.
//   r2_adjusted  1 - (1 - r2) (m - 1) / dof with the constant, else
//                1 - (1 - r2) m / dof.
//   aic, bic     m ln(2 pi S / m) + m + 2 (n + 1) and ... + (n + 1) ln m;
//                minus infinity when S = 0.
//   std_error    s sqrt(v_k), v_k = ((X'X)^-1)_kk as given (NaN when not
//                known; a negative v_k, which no inverse has, gives NaN).
//   t            coef / std_error (an infinity, or NaN for 0 / 0).
//   p            two-sided, Student's t with dof degrees of freedom: 0 for
//                an infinite t, NaN for a NaN one.
//   ci95         coef -/+ q std_error, q the 0.975 quantile of that t.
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
  long long dof = 0;
  double residual_sd = 0.0;
  double r2 = 0.0;
  double r2_adjusted = 0.0;
  double aic = 0.0;
  double bic = 0.0;
  std::vector<TermStatistics> terms;
};

// Student's t with dof degrees of freedom: the t with P(T > t) = upper,
// and the two-sided P(|T| >= |t|) (0 for an infinite t, NaN for a NaN one).
double StudentUpperQuantile(double upper, long long dof);
double StudentTwoSidedP(double t, long long dof);

// coef and inverse_diagonal: n values each.
template <class W>
FitStatistics StatisticsOf(long long m, int n, W S, W spread, bool has_constant, const W* coef,
                           const W* inverse_diagonal);

extern template FitStatistics StatisticsOf<double>(long long, int, double, double, bool,
                                                   const double*, const double*);
extern template FitStatistics StatisticsOf<Quad>(long long, int, Quad, Quad, bool, const Quad*,
                                                 const Quad*);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_STATISTICS_H_
