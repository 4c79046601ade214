// SPDX-License-Identifier: MIT
#include "batch/agreement.h"

#include <cmath>
#include <limits>

#include "engine/agreement.h"
#include "engine/formula.h"
#include "engine/precision.h"
#include "engine/quad.h"

namespace velto::batch {

namespace {

using engine::Quad;

}  // namespace

// Makes one pass over the points, handing each to the callback while an accumulator of the chosen
// precision gathers the sums for the closing summary. A single row object is refilled for every
// point, so a callback that keeps a row must copy it.
AgreementSummary ForEachAgreement(const DataSet& data, const FitReport& report,
                                  const std::function<void(const AgreementRow&)>& row) {
  const bool single = report.precision == Precision::kSingle;
  const engine::Formula& f = report.formula;
  const bool back = report.transform != engine::Transform::kNone;
  const size_t nx = report.x_columns.size();
  AgreementRow r;
  r.x.resize(nx);
  // Indexed by column number, which starts at 1, hence the extra slot; columns outside the model
  // stay 0.
  std::vector<double> at(static_cast<size_t>(data.columns) + 1, 0.0);
  engine::AgreementSums<float, double> single_sums;
  engine::AgreementSums<double> wide_sums;
  for (long long p = 0; p < data.points; ++p) {
    const size_t i = static_cast<size_t>(p);
    r.point = p + 1;
    if (single) {
      for (size_t j = 0; j < nx; ++j) {
        const int c = report.x_columns[j];
        at[static_cast<size_t>(c)] = data.single[static_cast<size_t>(c)][i];
        r.x[j] = at[static_cast<size_t>(c)];
      }
      const float y = data.single[static_cast<size_t>(report.data_y_column)][i];
      // The fit is rounded to float before the inverse transform and again after it, so the error
      // below starts from the rounded fit.
      float fit = static_cast<float>(engine::EvaluateFormula(f, at));
      if (back) fit = static_cast<float>(engine::Inverse(report.transform, fit));
      const float e = engine::Round(engine::Widen(fit) - engine::Widen(y));
      single_sums.Add(y, e);
      r.y = y;
      r.fit = fit;
      r.error = e;
    } else {
      for (size_t j = 0; j < nx; ++j)
        r.x[j] = static_cast<double>(data.wide.col[static_cast<size_t>(report.x_columns[j])][i]);
      const Quad y = data.wide.col[static_cast<size_t>(report.data_y_column)][i];
      Quad fit = engine::WideValue(
          f, [&data, i](int c) { return data.wide.col[static_cast<size_t>(c)][i]; });
      if (back) fit = engine::Inverse(report.transform, fit);
      r.y = static_cast<double>(y);
      r.fit = static_cast<double>(fit);
      // Subtracting in Quad before rounding keeps digits that r.fit - r.y would lose when fit and
      // data nearly agree.
      r.error = static_cast<double>(fit - y);
      wide_sums.Add(r.y, r.error);
    }
    r.residual = -r.error;
    // An error of -0.5 at y = 2 gives -0.25; the test uses r.y, the same double that divides.
    r.relative_error = r.y != 0.0 ? r.error / r.y : std::numeric_limits<double>::quiet_NaN();
    row(r);
  }
  AgreementSummary s;
  if (single) {
    s.average = single_sums.Average(data.points);
    s.maximum = single_sums.largest;
    s.relative = single_sums.Relative();
  } else {
    s.average = wide_sums.Average(data.points);
    s.maximum = wide_sums.largest;
    s.relative = wide_sums.Relative();
  }
  return s;
}

}  // namespace velto::batch
