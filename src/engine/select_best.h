// The batch program's automatic choice of terms ("best"): a search for the
// subset of candidate terms that explains the dependent column, in
// quadruple precision, followed by the final fit of the chosen terms
// (FitTermsQ).
//
// Candidates: the constant, and for every independent column c in xcols
// with a finite, non-degenerate range (min < max) each catalogue function
// 2..40 that SuitQ admits on c's range, and 41..60 too when c is listed in
// options.trig_columns and SuitQ admits them. (Unlike the interactive
// program's answer Y, allowing the sines and cosines adds them to a
// column's candidates instead of replacing the others.)
//
// SelectBest(t, ycol, xcols, options):
//   t, ycol: the data and the dependent column; xcols: the independent
//   columns (each held in t, none equal to ycol, no repeats).
//   options.max_terms: at most this many terms, the constant included;
//   never more than points - 1 (values below 1 count as 1).
//   options.threads: worker threads (0: the machine's hardware threads);
//   the result is the same bit for bit for any count.
//   options.progress: when set, called in the calling thread as the search
//   goes on with (size, max): the search is now at models of `size` terms of
//   at most `max`.
// Result:
//   status kFit: terms holds the chosen terms, the constant first, then by
//   column and function number; fit is FitTermsQ of them; steps (below).
//   Refusals, with terms and steps empty: kBadInput (ycol or an x column
//   not held, xcols empty or naming ycol or a column twice), kTooFewPoints
//   (fewer than 3 points), kNotFinite (a dependent or independent value is
//   an infinity or NaN), kNoCandidates (no column has a suitable function
//   besides the constant); or the status of the final fit when it fails.
//
// steps: the chosen terms in the order of a forward pass over them (each
// row adds the term of the chosen set that lowers the residual most), with
// the residual, compactness and F-value (as in ext_fit.h) of the fit of the
// terms up to that row: the same columns as the interactive program's term
// table. The last row's figures are those of the final fit. The row of the
// empty model (residual T, compactness 1, F 0) is not included.
#ifndef VELTO_ENGINE_SELECT_BEST_H_
#define VELTO_ENGINE_SELECT_BEST_H_

#include <functional>
#include <string>
#include <vector>

#include "engine/ext_fit.h"
#include "engine/formula.h"
#include "engine/table_q.h"

namespace velto::engine {

struct BestOptions {
  int max_terms = 20;
  std::vector<int> trig_columns;  // columns whose sines and cosines may enter
  int threads = 0;
  std::function<void(int size, int max)> progress;
};

struct SelectStep {
  FormulaTerm term;   // column 0 for the constant
  std::string name;   // TermName(term)
  double residual = 0.0;
  double compactness = 0.0;
  double F = 0.0;
};

struct SelectResult {
  ExtStatus status = ExtStatus::kBadInput;
  std::vector<FormulaTerm> terms;
  std::vector<SelectStep> steps;
  ExtFit fit;
};

SelectResult SelectBest(const TableQ& t, int ycol, const std::vector<int>& xcols,
                        const BestOptions& options);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_SELECT_BEST_H_
