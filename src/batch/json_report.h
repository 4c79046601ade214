// SPDX-License-Identifier: MIT
// The report as one JSON document on standard output (--json), with these
// names, which scripts may rely on:
//   points, precision ("single" or "extended"),
//   fit_precision, statistics_precision and (automatic selection only)
//   steps_precision: "single", "double" or "quadruple", the arithmetic in
//   which the fit (with the columns and the agreement), its statistics and
//   the steps were formed (batch/figures_precision.h),
//   dependent {column, name}, independent [{column, name}],
//   columns [{name, min, max, mean, sd}] for every column of the data,
//   steps [{column, function, name, residual, compactness, F}] (automatic
//     selection only: every step made, as the term table shows them),
//   terms [{column (0 the constant), column_name, function (0 a power
//     beyond the catalogue), name, coefficient, std_error, t, p, ci95_low,
//     ci95_high}],
//   fit {residual, compactness, F, r2, r2_adjusted, residual_sd, dof, aic,
//     bic, F_statistic and F_p (R's F about the mean and its p value),
//     F_df [its two degrees of freedom], perfect_fit (true: t, p and
//     F_statistic are null as not meaningful), r2_note (why r2 is null, or
//     null)},
//   code (when given: the formula as source),
//   agreement [{point, x (the independent values in the model's order), y,
//     fit, error, relative_error}] (with --agreement).
// Numbers are written so that they read back as the same double; a value
// that is not finite (an infinite t, a NaN p) is null. The agreement is
// written row by row, so it needs no memory for all of them at once.
#ifndef VELTO_BATCH_JSON_REPORT_H_
#define VELTO_BATCH_JSON_REPORT_H_

#include <cstdio>
#include <string>

#include "batch/data_reader.h"
#include "batch/fit_report.h"

namespace velto::batch {

// code: the formula as source, or null for none.
// level: of the agreement's intervals; top: the alternatives written, all
// when negative.
void WriteJsonReport(std::FILE* out, const DataSet& data, const FitReport& report, bool agreement,
                     double level, int top, const std::string* code);

}  // namespace velto::batch

#endif  // VELTO_BATCH_JSON_REPORT_H_
