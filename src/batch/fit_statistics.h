// The statistics of a fit from its residual and the inverse of X'X: the
// standard errors, t, p, the 95 % interval of every coefficient, and R^2,
// adjusted R^2, the residual standard deviation, the degrees of freedom,
// AIC and BIC, with the definitions of engine/ext_fit.h. velto-fit forms
// them so for its single-precision fits (fit_run.h); the extended fits have
// their own from the quadruple-precision factorisation.
//
// SingleFitStatistics(design, y, n, m, S, has_constant, workers, rows, fit):
// design: in, m x n single values, term k at point i at design[k * m + i];
// y: in, m values; S: the fit's residual. X'X, the sums of y and of its
// squares about the mean are formed in double, over fixed blocks of points
// added in their order, so the result is the same for any number of workers.
// rows: in/out, n rows whose coefficients are set: their std_error, t, p
// and interval are filled (NaN when X'X cannot be inverted in double).
// fit: out, r2, r2_adjusted, residual_sd, dof, aic, bic.
// REQUIRES: m > n >= 1.
#ifndef VELTO_BATCH_FIT_STATISTICS_H_
#define VELTO_BATCH_FIT_STATISTICS_H_

#include <vector>

#include "batch/fit_report.h"
#include "engine/parallel.h"

namespace velto::batch {

void SingleFitStatistics(const float* design, const float* y, int n, long long m, double S,
                         bool has_constant, engine::Workers& workers, std::vector<TermRow>* rows,
                         FitFiguresRow* fit);

// The two-sided p value of t with dof degrees of freedom: 0 for an infinite
// t, NaN for a NaN one.
double TwoSidedP(double t, long long dof);
// The 0.975 quantile of Student's t with dof degrees of freedom.
double Quantile975(long long dof);

}  // namespace velto::batch

#endif  // VELTO_BATCH_FIT_STATISTICS_H_
