// SPDX-License-Identifier: MIT
// The standard error of a fitted value and its confidence and prediction
// limits, as R's predict.lm(se.fit = TRUE, interval = "confidence" or
// "prediction") gives them: at the term values d of a point,
//   se = s |M' d| (M M' = (X'WX)^-1, FitReport::cov_root; s the residual
//        standard deviation), on the fitted scale,
//   confidence limits  f -/+ q se,
//   prediction limits  f -/+ q sqrt(se^2 + s^2), a new point of weight 1
//                      (R's default for new data of a weighted fit),
// q the (1 + level) / 2 quantile of Student's t with the fit's degrees of
// freedom. With a transform of y the fitted value and the limits are turned
// back to the data's own scale (the limits of an increasing transform stay
// in order, those of 1/y are swapped; sqrt's lower limit below 0 gives 0;
// a 1/y interval that holds 0 has no limits on the data scale: NaN); se
// stays on the fitted scale.
#ifndef VELTO_BATCH_INTERVALS_H_
#define VELTO_BATCH_INTERVALS_H_

#include <vector>

#include "batch/fit_report.h"

namespace velto::batch {

struct Interval {
  double fit = 0.0;        // on the data's own scale
  double fitted = 0.0;     // on the fitted scale (the transform's)
  double se = 0.0;         // of fitted
  double confidence_low = 0.0;
  double confidence_high = 0.0;
  double prediction_low = 0.0;
  double prediction_high = 0.0;
};

class Intervals {
 public:
  Intervals(const FitReport& report, double level);
  // At a point where column c holds x[c]: the terms' values there, then the
  // figures above (NaN where the formula is not defined).
  Interval At(const std::vector<double>& x) const;

 private:
  const FitReport& report_;
  double q_ = 0.0;
  std::vector<engine::Formula> terms_;  // each term alone, coefficient 1
};

}  // namespace velto::batch

#endif  // VELTO_BATCH_INTERVALS_H_
