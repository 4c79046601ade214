// SPDX-License-Identifier: MIT
#include "batch/stream_fit.h"

#include <limits>
#include <utility>

#include "batch/sample.h"

namespace velto::batch {

// Gathers the points and weights of every block in rows_ and fits them together in Finish, which
// must therefore follow the last Add.
StreamFit::StreamFit(std::vector<engine::FormulaTerm> terms, int ycol, bool weighted,
                     engine::Workers* workers)
    : terms_(std::move(terms)), ycol_(ycol), weighted_(weighted), workers_(workers) {}

void StreamFit::Add(DataSet* block) {
  rows_.weights.insert(rows_.weights.end(), block->weights.begin(), block->weights.end());
  AppendPoints(block, &rows_);
}

engine::ExtFit StreamFit::Finish() {
  // The fit is given only the wide part, so that part's own count must first be the total.
  rows_.wide.points = rows_.points;
  engine::ExtFit fit = engine::FitTermsQ(rows_.wide, ycol_, terms_, *workers_,
                                         weighted_ ? &rows_.weights : nullptr);
  // Whatever the fit returned for these is replaced, with 0 for no point.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  fit.press = fit.r2_predicted = fit.max_leverage = fit.max_cook = nan;
  fit.max_leverage_point = fit.max_cook_point = 0;
  return fit;
}

}  // namespace velto::batch
