// SPDX-License-Identifier: MIT
// The fit velto-fit was asked for, made through the engine on the data read,
// in two stages: a selector chooses the terms (none: the given terms;
// velto; best), then a fitter fits them in single or extended precision and
// fills the report (the best search in extended precision hands on the fit
// it has made of its terms). Every engine call runs on request.workers, the
// run's threads; progress (may be null) is told the stage.
//
// Single precision, the interactive program's arithmetic (engine/fit.h):
// - given terms: the basis values of the catalogue (a power term X**k beyond
//   it: the single value of x**k formed in double), the normal equations,
//   the solver and the fit figures, as the interactive program's fit;
// - --select=velto: the engine's forward selection (engine/selection.h)
//   with the candidates the interactive program gives a variable (SUIT on
//   its range; where the range suits the sines, the trig answer Y for a
//   --trig column and N for the others), at most the smaller of the limit
//   and the points less one terms; then the sorted terms fitted afresh, as
//   the interactive program's fit step does after its selection;
// - --select=best: the terms SelectBest (engine/select_best.h) chooses on
//   the single values, then fitted in single precision as above.
// The statistics describe that single fit: s^2 = S / (m - n) from its
// residual S; the standard errors s sqrt(((X'X)^-1)_kk), X'X summed in
// double from the single basis values and inverted in double; t, p and the
// 95 % interval from them; R^2, AIC and BIC from S with the definitions of
// engine/ext_fit.h.
// Extended precision: given terms FitTermsQ; --select=best SelectBest;
// --select=velto the forward rules above in double precision
// (double_policy.h; candidates by SuitQ on the quadruple ranges), then the
// sorted terms fitted by FitTermsQ.
// RunFit: true with *out filled, or false with *error saying why the model
// cannot be fitted (too few points, singular or non-finite equations,
// nothing suitable for the selection): the program's status 1. An
// exception of the engine (the memory running out) goes on to the caller.
#ifndef VELTO_BATCH_FIT_RUN_H_
#define VELTO_BATCH_FIT_RUN_H_

#include <functional>
#include <string>
#include <vector>

#include "batch/data_reader.h"
#include "batch/fit_report.h"
#include "batch/options.h"
#include "batch/progress.h"
#include "engine/ext_fit.h"
#include "engine/formula.h"
#include "engine/parallel.h"

namespace velto::batch {

struct FitRequest {
  Precision precision = Precision::kExtended;
  bool automatic = true;
  Selection select = Selection::kBest;
  int y_column = 1;                        // the column of the values fitted
  int data_y_column = 1;                   // the data's dependent column
  Transform transform = Transform::kNone;  // y_column holds transform(data_y_column)
  std::vector<int> x_columns;              // ascending, none the dependent one
  std::vector<engine::FormulaTerm> terms;  // the given terms (not automatic)
  int limit = 20;                          // automatic: at most this many terms; the
                                           // velto rules take no more than the
                                           // points less one and the candidates
  std::vector<int> trig_columns;           // automatic: columns with the sines let in
  int top = 0;                             // velto rules: the best candidates of the
                                           // last step kept as alternatives (0: none)
  engine::Workers* workers = nullptr;      // the run's worker threads, not null
};

bool RunFit(const DataSet& data, const FitRequest& request, Progress* progress, FitReport* out,
            std::string* error);

// The fit of more points than are kept, in extended precision: data holds
// the read's statistics and its number of points, not their values. The
// terms are the given ones, or with sample (an automatic selection) those
// the selection chooses on the sample (its steps and alternatives, of the
// sample, in the report); fit_all then fits them on every point (a second
// reading, or the stream of the one read) with the per-point figures not
// computed (FitReport::streamed), and the report takes that fit.
using FitAll = std::function<bool(const std::vector<engine::FormulaTerm>& terms,
                                  engine::ExtFit* fit, std::string* error)>;
bool RunStreamedFit(const DataSet& data, const DataSet* sample, const FitRequest& request,
                    const FitAll& fit_all, Progress* progress, FitReport* out,
                    std::string* error);

}  // namespace velto::batch

#endif  // VELTO_BATCH_FIT_RUN_H_
