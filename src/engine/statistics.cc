// SPDX-License-Identifier: MIT
#include "engine/statistics.h"

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>

#include "engine/quad_math.h"

namespace velto::engine {

namespace {

// Boost.Math reports through return values here, never by throwing.
using NoThrow = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

// The overloads on double and Quad let StatisticsOf write Sqrt and Log once and get the function
// that matches its W.
double Sqrt(double x) { return std::sqrt(x); }
double Log(double x) { return std::log(x); }
#ifdef VELTO_QUAD_IS_LONG_DOUBLE
Quad Sqrt(Quad x) { return sqrtl(x); }
Quad Log(Quad x) { return logl(x); }
#else
Quad Sqrt(Quad x) { return sqrtq(x); }
Quad Log(Quad x) { return logq(x); }
#endif

}  // namespace

// The complement hands the upper tail to Boost as it stands, so no digits are lost in forming 1 -
// upper; upper = 0.025 gives the 0.975 quantile.
double StudentUpperQuantile(double upper, long long dof) {
  const boost::math::students_t_distribution<double, NoThrow> student(static_cast<double>(dof));
  return boost::math::quantile(boost::math::complement(student, upper));
}

// Doubles the upper tail beyond |t|, so the sign of t does not matter and t = 0 gives 2 * 0.5 = 1.
// NaN and infinity are answered before Boost is asked.
double StudentTwoSidedP(double t, long long dof) {
  if (std::isnan(t)) return t;
  if (std::isinf(t)) return 0.0;
  const boost::math::students_t_distribution<double, NoThrow> student(static_cast<double>(dof));
  return 2.0 * boost::math::cdf(boost::math::complement(student, std::fabs(t)));
}

double FisherUpperP(double f, long long d1, long long d2) {
  if (!std::isfinite(f)) return std::numeric_limits<double>::quiet_NaN();
  const boost::math::fisher_f_distribution<double, NoThrow> fisher(static_cast<double>(d1),
                                                                  static_cast<double>(d2));
  // An F variable is never negative, so the whole distribution lies at or above such an f and the
  // probability is 1 without a call.
  return f <= 0.0 ? 1.0 : boost::math::cdf(boost::math::complement(fisher, f));
}

template <class W>
FitStatistics StatisticsOf(long long m, int n, W S, W spread, bool has_constant, bool exact,
                           const W* coef, const W* inverse_diagonal, W log_weights) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  FitStatistics out;
  out.exact = exact;
  const W mw = static_cast<W>(m);
  const W nw = static_cast<W>(n);
  // Both s2 and the adjusted r2 divide by dof, which is why m must exceed n.
  const long long dof = m - n;
  const W dofw = static_cast<W>(dof);
  const W s2 = S / dofw;
  out.dof = dof;
  const bool constant_only = has_constant && n == 1;
  // This case comes first because the last branch divides by spread; a constant-only fit of
  // constant y therefore gets NaN and the note, not 0.
  if (spread == 0) {
    out.r2 = out.r2_adjusted = kNaN;
    out.r2_note = has_constant ? kConstantYNote : kZeroYNote;
  } else if (constant_only) {
    out.r2 = out.r2_adjusted = 0.0;
  } else {
    // With S = 2, spread = 10, m = 12, n = 2 and a constant, r2 is 0.8 and the adjusted value 1 -
    // 0.2 * 11 / 10 = 0.78.
    const W r2 = 1 - S / spread;
    out.r2 = static_cast<double>(r2);
    out.r2_adjusted = static_cast<double>(1 - (1 - r2) * (has_constant ? mw - 1 : mw) / dofw);
  }
  out.residual_sd = static_cast<double>(Sqrt(s2));
  // The constant takes one degree of freedom from the numerator; for the constant alone none is
  // left, and the test below avoids dividing by 0.
  const long long df1 = has_constant ? n - 1 : n;
  if (exact || df1 == 0) {
    out.F_statistic = out.F_p = kNaN;
  } else {
    out.F_statistic = static_cast<double>(((spread - S) / static_cast<W>(df1)) / s2);
    out.F_p = FisherUpperP(out.F_statistic, df1, dof);
  }
  // The logarithm of S has no finite value at 0, so the limit is stored directly.
  if (S == 0) {
    out.aic = out.bic = -std::numeric_limits<double>::infinity();
  } else {
    constexpr double kTwoPi = 6.283185307179586476925286766559;
    // Both criteria share this part and differ only in the penalty on n + 1 parameters: for n = 2
    // it is 6 in aic and 3 ln m in bic.
    const W base = mw * Log(static_cast<W>(kTwoPi) * S / mw) + mw - log_weights;
    out.aic = static_cast<double>(base + 2 * (nw + 1));
    out.bic = static_cast<double>(base + (nw + 1) * Log(mw));
  }

  // The quantile depends on dof alone, so one value serves the intervals of all terms.
  const double q975 = StudentUpperQuantile(0.025, dof);
  for (int k = 0; k < n; ++k) {
    const W v = inverse_diagonal[k];
    // The comparison is false for a NaN v as well as a negative one, and the NaN then carries into
    // t, p and both limits.
    const W se = v >= 0 ? Sqrt(s2 * v) : static_cast<W>(std::numeric_limits<double>::quiet_NaN());
    const W ck = coef[k];
    TermStatistics row;
    row.std_error = static_cast<double>(se);
    // For an exact fit only t is set to NaN here; p follows through StudentTwoSidedP, while the
    // standard error and interval are still given.
    row.t = exact ? kNaN : static_cast<double>(ck / se);
    row.p = StudentTwoSidedP(row.t, dof);
    row.ci95_low = static_cast<double>(ck - static_cast<W>(q975) * se);
    row.ci95_high = static_cast<double>(ck + static_cast<W>(q975) * se);
    out.terms.push_back(row);
  }
  return out;
}

// The template body is visible only in this source, so a further W needs its own instantiation
// here.
template FitStatistics StatisticsOf<double>(long long, int, double, double, bool, bool,
                                            const double*, const double*, double);
template FitStatistics StatisticsOf<Quad>(long long, int, Quad, Quad, bool, bool, const Quad*,
                                          const Quad*, Quad);

}  // namespace velto::engine
