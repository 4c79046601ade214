// SPDX-License-Identifier: MIT
// The arithmetic in which each part of a report was formed, for the titles
// of the text report's tables and the JSON report's precision fields.
// - The fit (coefficients, residual, compactness, F-value), the column
//   statistics and the agreement: single in single precision, quadruple in
//   extended precision.
// - The statistics of the fit (standard errors, t, p, intervals, R^2, AIC,
//   BIC): double in single precision (from the single fit), quadruple in
//   extended precision.
// - The steps of an automatic selection: the best-subset search works in
//   quadruple precision whatever the precision of the fit (in single
//   precision on the single values widened exactly); the forward rules work
//   in single precision, or in double precision for an extended fit. Where
//   the steps' arithmetic is not the fit's, their last row is the
//   selection's own fit of the chosen terms, not the fit reported below.
#ifndef VELTO_BATCH_FIGURES_PRECISION_H_
#define VELTO_BATCH_FIGURES_PRECISION_H_

#include "batch/fit_report.h"

namespace velto::batch {

enum class FiguresPrecision { kSingle, kDouble, kQuadruple };

FiguresPrecision FitPrecision(const FitReport& r);
FiguresPrecision StatisticsPrecision(const FitReport& r);
FiguresPrecision StepsPrecision(const FitReport& r);  // automatic selections

// "single precision", "double precision", "quadruple precision".
const char* PrecisionName(FiguresPrecision p);
// "single", "double", "quadruple": the JSON report's values.
const char* PrecisionWord(FiguresPrecision p);

}  // namespace velto::batch

#endif  // VELTO_BATCH_FIGURES_PRECISION_H_
