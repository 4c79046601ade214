// SPDX-License-Identifier: MIT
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
//   options.workers: the caller's worker threads; when null, a Workers of
//   options.threads threads (0: the machine's hardware threads) made for
//   the call. The result is the same bit for bit for any count.
//   options.progress: when set, called as the search goes on with what it
//   is doing (BestProgress), from the calling thread and the workers'
//   threads, possibly at once.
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
// table. The last row's figures are those of `fit`, the quadruple-precision
// fit of the chosen terms; a caller that fits the terms again in other
// arithmetic (velto-fit in single precision) has other figures for the same
// terms, and its report must say whose the row is. The row of the empty
// model (residual T, compactness 1, F 0) is not included.
//
// The search:
// 1. Cross products. Every candidate's value and y at every point are formed
//    in double-double where the catalogue has that form (catalogue_dd.h:
//    the powers, roots, logarithms and exponentials of unweighted fits),
//    else in quadruple precision; their cross products about the means (models
//    with the constant) and about zero (models without it) are summed in
//    double-double within chunks of 1,024 points and in quadruple precision
//    across chunks, and scaled so that every column has unit length. The
//    search works on these in double-double (106 bits; double_double.h).
// 2. Exhaustive where it is cheap: every subset of up to d candidates, d the
//    largest size (at most 5) whose subsets, weighed by the work of each,
//    stay within about a second of one thread (d = 3 up to some 300
//    candidates, 8 variables; 4 up to about 75; 5 up to about 40). The 40
//    best sets of each size are kept.
// 3. Beyond d, size by size: each kept set of one term fewer with each
//    candidate added (the 40 best kept), and the 3 best of these improved by
//    exchanges until no exchange lowers the residual: one member for one
//    candidate; the members on one column for the best subset of as many of
//    that column's candidates (where there are at most 60,000 such
//    subsets); two members for two candidates, the first of them among the
//    24 that lower the residual of the rest most. An exchange is taken only
//    when it lowers the residual by more than 1E-20 of y'y, so the search
//    ends (and after at most 100 exchanges).
// 4. The size. Each model is scored by m ln S plus a penalty for each term:
//    for term n + 1, m ln(1 + t^2 / (m - n - 1)), t the 1 - 0.001 / (2 p)
//    quantile of Student t with m - n - 1 degrees of freedom, p the number of
//    candidates: the gain that the best of p candidates fitting only noise
//    reaches with probability 0.001 (a Bonferroni bound). Sizes are taken
//    upward until two sizes past the lowest score, an exact fit (a residual
//    at most 1E-30 of y'y), max_terms or points - 1.
// 5. Models the data cannot tell apart: among the kept sets whose score is
//    within 2 of the lowest (a likelihood ratio below e), the simplest is
//    taken: the fewest terms, then the smallest sum of function numbers
//    (the catalogue runs from the powers through the logarithm and the
//    roots to the exponentials and the sines), then the residual.
// 6. The constant. The search is made with the constant in the model. A
//    model without it is searched for (steps 2 to 5 on the sums about zero,
//    up to one term more than the model found) only when leaving the
//    constant out of that model lowers its score; the better of the two is
//    taken. With a limit of one term: the constant or the best single term,
//    whichever scores lower.
// The result is the same for any number of threads: the subsets are shared
// out by their smallest member and the exchanges by what they take out, and
// the pieces are merged in a fixed order, ties broken by candidate numbers.
// Work: the cross products take points * p^2 / 2 double-double products
// (p = 238 at 8 variables of the benchmark: about 0.5 ns each on one core
// with the fused multiply-add, 1.5 s at 100,000 points) and the forming of
// points * p values (about as long again); the search itself does not
// depend on the points; memory is about 40 p^2 bytes and the table.
#ifndef VELTO_ENGINE_SELECT_BEST_H_
#define VELTO_ENGINE_SELECT_BEST_H_

#include <functional>
#include <string>
#include <vector>

#include "engine/double_double.h"
#include "engine/ext_fit.h"
#include "engine/formula.h"
#include "engine/table_q.h"

namespace velto::engine {

// Where the search is: summing the cross products (done of total points);
// every subset of up to `size` terms (done of total subsets); the kept
// models of one term less with each candidate added, `size` terms (done of
// total models); the final fit.
struct BestProgress {
  enum Stage { kSums, kExhaustive, kGrow, kFinalFit };
  Stage stage = kSums;
  int size = 0;  // terms, the constant counted
  long long done = 0;
  long long total = 0;
};
using BestProgressFn = std::function<void(const BestProgress&)>;

struct BestOptions {
  int max_terms = 20;
  std::vector<int> trig_columns;  // columns whose sines and cosines may enter
  int threads = 0;
  Workers* workers = nullptr;  // when set, used instead of threads
  BestProgressFn progress;
  // Weighted least squares: a weight above 0 for every point (else
  // kBadInput), or null. The cross products are then weighted sums, the
  // means weighted means, and the final fit FitTermsQ with the weights.
  const std::vector<Quad>* weights = nullptr;
};

struct SelectStep {
  FormulaTerm term;   // column 0 for the constant
  std::string name;   // TermName(term)
  double residual = 0.0;
  double compactness = 0.0;
  double F = 0.0;
};

// A model the search kept, as it scored it (step 4): its terms (the
// constant first, then by column and function), the residual S, the
// criterion, adjusted R^2 and the residual standard deviation sqrt(S /
// (m - n)), from the search's own sums in double-double (the tests find
// them within 1E-9 relative of a fit of the same terms).
struct Alternative {
  std::vector<FormulaTerm> terms;
  double residual = 0.0;
  double criterion = 0.0;
  double r2_adjusted = 0.0;
  double residual_sd = 0.0;
};

struct SelectResult {
  ExtStatus status = ExtStatus::kBadInput;
  std::vector<FormulaTerm> terms;
  std::vector<SelectStep> steps;
  ExtFit fit;
  // The chosen model first, then every other model kept by the search of
  // the branch chosen (with or without the constant, and the other branch
  // when it was searched), by criterion, the lowest first.
  std::vector<Alternative> alternatives;
};

SelectResult SelectBest(const TableQ& t, int ycol, const std::vector<int>& xcols,
                        const BestOptions& options);

// The search's screening bound, exposed for its test. For candidate u and
// a set of `row` members followed by one member m, in the Gram-Schmidt
// form of the search (rows[t * up + j]: the t-th member's row, j's
// coefficient on it; inv: m's inverse length after the row members; z:
// m's part of y; rss: what is left of y'y with m; r0, c0: what is left of
// u's length and of its product with y before m; g: the cross product of
// m and u): a lower bound on the residual with u added too, formed in
// doubles; minus infinity where u may be nearly dependent on the set. The
// search forms the double-double residual only where this leaves a set a
// chance.
namespace best_detail {
double LowerBoundWith(const DD* rows, size_t up, size_t row, size_t m, const DD& g, const DD& r0,
                      const DD& c0, const DD& inv, const DD& z, const DD& rss, size_t u);
}  // namespace best_detail

}  // namespace velto::engine

#endif  // VELTO_ENGINE_SELECT_BEST_H_
