// SPDX-License-Identifier: MIT
// The interactive program's fit of given terms (engine/fit.h: BasisColumn,
// NormalFit, FitFigures) with its work shared out over threads: the
// engine's routines themselves, their fixed plan run on the workers, so the
// results are theirs bit for bit whatever the number of threads.
//
// SingleDesign: design[k * m + i], the value of term k at point i (a power
//   term X**k beyond the catalogue: the single value of x**k formed in
//   double); x[c] holds column c's single values.
// SingleNormalFit: NormalFit of terms 0..n-1; its status.
// SingleFitFigures: FitFigures' residuals and figures.
#ifndef VELTO_BATCH_SINGLE_FIT_H_
#define VELTO_BATCH_SINGLE_FIT_H_

#include <vector>

#include "engine/fit.h"
#include "engine/formula.h"
#include "engine/parallel.h"
#include "engine/status.h"

namespace velto::batch {

void SingleDesign(const std::vector<std::vector<float>>& x,
                  const std::vector<engine::FormulaTerm>& terms, long long m, float* design,
                  engine::Workers& workers);

engine::Status SingleNormalFit(const float* design, const float* y, int n, long long m, float* coef,
                               engine::Workers& workers);

engine::Figures<float> SingleFitFigures(const float* design, const float* y, const float* coef,
                                        int n, long long m, float* resid, engine::Workers& workers);

}  // namespace velto::batch

#endif  // VELTO_BATCH_SINGLE_FIT_H_
