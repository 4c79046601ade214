// SPDX-License-Identifier: MIT
// The statistics of a single-precision fit (fit_run.h): the standard errors,
// t, p, the 95 % interval of every coefficient, and R^2, adjusted R^2, the
// residual standard deviation, the degrees of freedom, AIC and BIC, by the
// engine's one statistics routine (engine/statistics.h) in double, from the
// fit's residual and the inverse of X'X; the extended fits take the same
// routine in quadruple precision (engine/ext_fit.h).
//
// SingleFitStatistics(design, y, n, m, S, has_constant, workers, rows, fit):
// design: in, m x n single values, term k at point i at design[k * m + i];
// y: in, m values; S: the fit's residual. X'X is formed in double by the
// engine's normal-equation assembly (engine/fit.h) over fixed blocks of
// points, its inverse by Gauss-Jordan elimination in double; the sums of y
// and of its squares about the mean over the same blocks; the blocks' sums
// are added in their order, so the result is the same for any number of workers.
// rows: in/out, n rows whose coefficients are set: their std_error, t, p
// and interval are filled (NaN when X'X cannot be inverted in double).
// fit: out, r2, r2_adjusted, residual_sd, dof, aic, bic, R's F, and the
// model-checking figures (PRESS, predicted R^2, the largest leverage and
// Cook's distance) from the leverages d_i' (X'X)^-1 d_i in double.
// cov_root: out, the Cholesky factor L (n x n column-major, lower) of
// (X'X)^-1 = L L', NaN when X'X cannot be inverted.
// REQUIRES: m > n >= 1.
#ifndef VELTO_BATCH_FIT_STATISTICS_H_
#define VELTO_BATCH_FIT_STATISTICS_H_

#include <vector>

#include "batch/fit_report.h"
#include "engine/parallel.h"

namespace velto::batch {

void SingleFitStatistics(const float* design, const float* y, int n, long long m, double S,
                         bool has_constant, engine::Workers& workers, std::vector<TermRow>* rows,
                         FitFiguresRow* fit, std::vector<double>* cov_root);

}  // namespace velto::batch

#endif  // VELTO_BATCH_FIT_STATISTICS_H_
