// SPDX-License-Identifier: MIT
#include "batch/intervals.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/statistics.h"

namespace velto::batch {

Intervals::Intervals(const FitReport& report, double level) : report_(report) {
  q_ = engine::StudentUpperQuantile((1.0 - level) / 2.0, report.fit.dof);
  for (size_t k = 0; k < report.formula.terms.size(); ++k) {
    // With no transform and coefficient 1, evaluating this copy gives the bare value of term k, in
    // the order that cov_root uses.
    engine::Formula one = report.formula;
    one.transform = engine::Transform::kNone;
    one.terms = {report.formula.terms[k]};
    one.coef = {1.0};
    terms_.push_back(std::move(one));
  }
}

Interval Intervals::At(const std::vector<double>& x) const {
  const engine::Transform t = report_.transform;
  const size_t n = terms_.size();
  Interval v;
  v.fitted = engine::EvaluateFormula(report_.formula, x);
  std::vector<double> d(n);
  for (size_t k = 0; k < n; ++k) d[k] = engine::EvaluateFormula(terms_[k], x);
  double length = 0.0;
  const std::vector<double>& m = report_.cov_root;
  // Each pass takes column j of the factor, stored at m[j * n + i], times d. NaN in the factor
  // carries through to se and both pairs of limits.
  for (size_t j = 0; j < n; ++j) {
    double u = 0.0;
    for (size_t i = 0; i < n; ++i) u += m[j * n + i] * d[i];
    length += u * u;
  }
  const double s = report_.fit.residual_sd;
  v.se = s * std::sqrt(length);
  const double half_c = q_ * v.se;
  const double half_p = q_ * std::sqrt(v.se * v.se + s * s);
  auto back = [t](double lo, double hi, double* out_lo, double* out_hi) {
    if (t == engine::Transform::kInverse) {
      if (lo <= 0.0 && hi >= 0.0) {
        *out_lo = *out_hi = std::numeric_limits<double>::quiet_NaN();
        return;
      }
      // Fitted limits 2 and 4 of 1/y become 1/4 and 1/2, so they trade places first.
      std::swap(lo, hi);
    }
    if (t == engine::Transform::kSqrt) {
      // Squaring -1 and 3 unclamped would give 1 to 9; clamping gives 0 to 9.
      lo = std::fmax(lo, 0.0);
      hi = std::fmax(hi, 0.0);
    }
    *out_lo = engine::Inverse(t, lo);
    *out_hi = engine::Inverse(t, hi);
  };
  v.fit = engine::Inverse(t, v.fitted);
  back(v.fitted - half_c, v.fitted + half_c, &v.confidence_low, &v.confidence_high);
  back(v.fitted - half_p, v.fitted + half_p, &v.prediction_low, &v.prediction_high);
  return v;
}

}  // namespace velto::batch
