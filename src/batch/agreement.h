// SPDX-License-Identifier: MIT
// The point-by-point agreement of data and fit (--agreement), and the three
// figures the interactive program's listing closes with.
//
// ForEachAgreement calls row() for every point in order: the values of the
// independent columns (in the model's order), the data y, the fit f, the
// error f - y (the interactive program's sign), the residual y - f (the
// sign of the statistics and the plot: exactly the error negated) and the
// relative error (f - y) / y (NaN where y is 0).
// In single precision f is the formula evaluated as the interactive program
// evaluates it and the error is rounded to single, as its listing forms
// them; in extended precision f and the error are formed in quadruple
// precision from the double coefficients and rounded to double once.
// With a transform of y the data are y itself and f the fitted value turned
// back to the data's own scale (engine/transform.h), in quadruple precision
// in extended precision.
// The summary: the mean absolute error, the signed error of largest
// magnitude (the first of equal ones) and 100 sqrt(sum e^2 / sum y^2); in
// single precision with the listing's running sums rounded to single.
#ifndef VELTO_BATCH_AGREEMENT_H_
#define VELTO_BATCH_AGREEMENT_H_

#include <functional>
#include <vector>

#include "batch/data_reader.h"
#include "batch/fit_report.h"

namespace velto::batch {

struct AgreementRow {
  long long point = 0;    // 1..points
  std::vector<double> x;  // the independent values, in the model's order
  double y = 0.0;
  double fit = 0.0;
  double error = 0.0;
  double residual = 0.0;  // -error
  double relative_error = 0.0;
};

struct AgreementSummary {
  double average = 0.0;
  double maximum = 0.0;
  double relative = 0.0;  // percent
};

AgreementSummary ForEachAgreement(const DataSet& data, const FitReport& report,
                                  const std::function<void(const AgreementRow&)>& row);

}  // namespace velto::batch

#endif  // VELTO_BATCH_AGREEMENT_H_
