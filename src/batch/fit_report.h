// SPDX-License-Identifier: MIT
// What a run of velto-fit found, as the text and the JSON report write it:
// the model asked for, the steps of an automatic selection, the terms with
// their coefficients and statistics, and the figures of the fit.
// Definitions of the statistics: engine/ext_fit.h; in single precision
// fit_run.h says how they are formed from the single fit.
#ifndef VELTO_BATCH_FIT_REPORT_H_
#define VELTO_BATCH_FIT_REPORT_H_

#include <string>
#include <vector>

#include "batch/data_reader.h"
#include "batch/options.h"
#include "batch/response.h"
#include "engine/formula.h"
#include "engine/select_best.h"

namespace velto::batch {

// A row of the term table of an automatic selection.
struct StepRow {
  engine::FormulaTerm term;  // column 0 for the constant
  double residual = 0.0;
  double compactness = 0.0;
  double F = 0.0;
};

// A fitted term.
struct TermRow {
  engine::FormulaTerm term;
  double coefficient = 0.0;
  double std_error = 0.0;
  double t = 0.0;
  double p = 0.0;
  double ci95_low = 0.0;
  double ci95_high = 0.0;
};

struct FitFiguresRow {
  double residual = 0.0;     // S, sum of squared residuals
  double compactness = 0.0;  // C
  double F = 0.0;
  double r2 = 0.0;
  double r2_adjusted = 0.0;
  double residual_sd = 0.0;
  long long dof = 0;
  double aic = 0.0;
  double bic = 0.0;
  double F_statistic = 0.0;  // R's F about the mean (engine/statistics.h)
  double F_p = 0.0;
  bool exact = false;               // an essentially perfect fit: t and p NaN
  const char* r2_note = nullptr;    // why r2 is NaN, when it is
  // The model-checking figures (engine/ext_fit.h): PRESS, the predicted R^2,
  // the largest leverage and Cook's distance with their points (from 1).
  double press = 0.0;
  double r2_predicted = 0.0;
  double max_leverage = 0.0;
  long long max_leverage_point = 0;
  double max_cook = 0.0;
  long long max_cook_point = 0;
};

struct FitReport {
  Precision precision = Precision::kExtended;
  bool automatic = false;
  Selection select = Selection::kBest;
  int y_column = 1;            // the column of the values fitted
  int data_y_column = 1;       // the data's dependent column (y_column untransformed)
  Transform transform = Transform::kNone;
  bool weighted = false;
  std::vector<int> x_columns;  // ascending
  double total = 0.0;          // T, sum of squared y: the residual before step 1
  std::vector<StepRow> steps;  // automatic only, every step made
  std::vector<TermRow> terms;  // in the formula's order
  // Terms given but left out: each a combination of the terms before it at
  // the data (engine/ext_fit.h, kAliasTolerance), as R's lm leaves them out.
  std::vector<engine::FormulaTerm> aliased;
  FitFiguresRow fit;
  // For the standard errors of fitted values: a matrix M, n x n column-major,
  // with (X'WX)^-1 = M M' (R^-1 of the factorisation in extended precision,
  // the Cholesky factor of the inverse in single), so that the variance of
  // the fitted value at the term values d is s^2 |M' d|^2.
  std::vector<double> cov_root;
  // The best-subset search's models by its criterion, the chosen first
  // (engine/select_best.h); with the forward rules, when --top asked for
  // them, the best candidates of the step that added the last term by the
  // step's score, the chosen first (criterion: the score; residual: the
  // step's, for the chosen only; the others not a number); empty for given
  // terms.
  std::vector<engine::Alternative> alternatives;
  engine::Formula formula;  // the terms and coefficients for evaluation
  // A fit of the points in a stream (more points than --sample keeps): the
  // per-point figures (PRESS, the predicted R^2, the largest leverage and
  // Cook's distance) are not computed, and fit's fields for them are NaN.
  bool streamed = false;
  // An automatic selection made on a uniform random sample (sample.h) of
  // sample_rows of the points, drawn with sample_seed; 0: on every point.
  // The steps and the alternatives are of the sample, the fit of every
  // point.
  long long sample_rows = 0;
  unsigned long long sample_seed = 0;
};

// The first degrees of freedom of R's F about the mean: the terms besides
// the constant when it is among them, else all of them (0: no F).
inline long long FStatisticDegrees(const FitReport& r) {
  long long n = 0;
  bool constant = false;
  for (const TermRow& t : r.terms) {
    ++n;
    constant = constant || t.term.column == 0 || t.term.function == 1;
  }
  return constant ? n - 1 : n;
}

}  // namespace velto::batch

#endif  // VELTO_BATCH_FIT_REPORT_H_
