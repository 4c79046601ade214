// SPDX-License-Identifier: MIT
#include "batch/fit_run.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "batch/double_policy.h"
#include "batch/fit_statistics.h"
#include "batch/single_fit.h"
#include "engine/arithmetic.h"
#include "engine/catalogue.h"
#include "engine/ext_fit.h"
#include "engine/fit.h"
#include "engine/quad.h"
#include "engine/quad_double.h"
#include "engine/quad_math.h"
#include "engine/select_best.h"
#include "engine/selection.h"
#include "engine/statistics.h"

namespace velto::batch {

namespace {

using engine::FormulaTerm;
using engine::Index;
using engine::Quad;
using engine::Single;

// Kept basis values of the double-precision selection: with the data and the
// design matrix the run stays within 2 GB for a million points.
constexpr std::size_t kDoubleBasisBytes = std::size_t{1} << 30;

// m counts the points and n the terms. SelectVelto passes n = 1 when there is no room for even one
// term, which is why the singular form is needed.
std::string TooFew(long long m, size_t n) {
  return "too few points: " + std::to_string(m) + " for " + std::to_string(n) +
         (n == 1 ? " term" : " terms") + " (a fit needs at least one point more than terms)";
}

// The switch has no default: a status it does not list falls through to the neutral text at the
// end.
std::string StatusText(engine::Status s) {
  switch (s) {
    case engine::Status::kOk:
      return "fitted";
    case engine::Status::kNoTerms:
      return "no terms to fit";
    case engine::Status::kSingular:
      return "the equations are singular: the terms are linearly dependent at the data, "
             "as far as single precision can tell";
    case engine::Status::kNoFirstTerm:
      return "no candidate explains any of the dependent column: nothing suitable for the "
             "selection";
    case engine::Status::kNotFinite:
      return "the normal equations passed the single-precision range (a sum or a "
             "coefficient is not finite)";
  }
  return "no fit";
}

// m and n enter only the message for too few points; for the other statuses they are ignored, so
// SelectVelto can pass 0 terms with kNoCandidates.
std::string ExtStatusText(engine::ExtStatus s, long long m, size_t n) {
  switch (s) {
    case engine::ExtStatus::kFit:
      return "fitted";
    case engine::ExtStatus::kTooFewPoints:
      return TooFew(m, n);
    case engine::ExtStatus::kSingular:
      return "the equations are singular: the terms are linearly dependent at the data";
    case engine::ExtStatus::kNotFinite:
      return "a value of the fit is not finite (a basis value, a dependent value or a "
             "coefficient)";
    case engine::ExtStatus::kBadInput:
      return "the fit was given terms it cannot take";
    case engine::ExtStatus::kNoCandidates:
      return "no independent column has a suitable function besides the constant: nothing "
             "suitable for the selection";
  }
  return "no fit";
}

bool InList(const std::vector<int>& list, int c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

// The candidates of a variable as the interactive program sets them: the
// suitable functions, and where the sines suit, the trig answer.
engine::Candidates WithTrig(engine::Candidates c, bool trig) {
  // A variable whose range does not suit the sine keeps its candidates as they are, even when the
  // request names it as a trig column.
  return c[engine::kSine] ? engine::TrigChoice(c, trig) : c;
}

// Function 1 is the constant, which every model can have, so the search for a usable candidate
// starts at 2. An empty list gives false.
bool AnyBesidesConstant(const std::vector<engine::Candidates>& all) {
  for (const engine::Candidates& c : all)
    for (int f = 2; f <= engine::kFunctions; ++f)
      if (c[static_cast<size_t>(f)]) return true;
  return false;
}

// Clears the whole report first, so that nothing of an earlier run stays in it, then copies what
// is known before any fit. The formula gets its names and column numbers here; its terms,
// coefficients and residual wait for FinishFormula.
void StartReport(const DataSet& data, const FitRequest& r, FitReport* out) {
  *out = FitReport{};
  out->precision = r.precision;
  out->automatic = r.automatic;
  out->select = r.select;
  out->y_column = r.y_column;
  out->data_y_column = r.data_y_column;
  out->transform = r.transform;
  out->weighted = !data.weights.empty();
  out->x_columns = r.x_columns;
  out->formula.y_column = r.y_column;
  out->formula.transform = r.transform;
  out->formula.data_y_column = r.data_y_column;
  out->formula.names = data.names;
  out->formula.single = r.precision == Precision::kSingle;
  out->formula.points = data.points;
}

// Copies the fitted rows into the formula used for evaluation, so it must run after out->terms and
// out->fit.residual are set. As it reads the rows and not the requested terms, aliased terms stay
// out and each coefficient keeps the index of its term.
void FinishFormula(FitReport* out) {
  out->formula.terms.clear();
  out->formula.coef.clear();
  for (const TermRow& t : out->terms) {
    out->formula.terms.push_back(t.term);
    out->formula.coef.push_back(t.coefficient);
  }
  out->formula.residual = out->fit.residual;
}

// The constant can be written in two ways, as column 0 or as function 1 of some column, and both
// count.
bool HasConstant(const std::vector<FormulaTerm>& terms) {
  for (const FormulaTerm& t : terms)
    if (t.column == 0 || t.function == 1) return true;
  return false;
}

// ---- Single precision ----

// The given terms fitted as the interactive program's fit step does.
bool FitSingle(const DataSet& d, const FitRequest& r, const std::vector<FormulaTerm>& terms,
               FitReport* out, std::string* error) {
  const Index m = d.points;
  const size_t n = terms.size();
  // Equality is refused too: 5 points for 5 terms would leave no degree of freedom, while 6 points
  // pass. The test comes before the design is allocated.
  if (m <= static_cast<Index>(n)) {
    *error = TooFew(m, n);
    return false;
  }
  engine::Workers& workers = *r.workers;
  std::vector<float> design(static_cast<size_t>(m) * n);
  SingleDesign(d.single, terms, m, design.data(), workers);
  const float* y = d.single[static_cast<size_t>(r.y_column)].data();
  std::vector<float> coef(n, 0.0f);
  const engine::Status st =
      SingleNormalFit(design.data(), y, static_cast<int>(n), m, coef.data(), workers);
  // A failed fit returns before out->terms is touched, so no row is made from the coefficients of
  // unsolved equations.
  if (st != engine::Status::kOk) {
    *error = StatusText(st);
    return false;
  }
  std::vector<float> resid(static_cast<size_t>(m));
  const engine::Figures<float> fig = SingleFitFigures(
      design.data(), y, coef.data(), static_cast<int>(n), m, resid.data(), workers);
  out->terms.clear();
  // The rows carry just the term and the coefficient at this point. They must exist before
  // SingleFitStatistics is called below, which takes them by pointer.
  for (size_t k = 0; k < n; ++k) {
    TermRow row;
    row.term = terms[k];
    row.coefficient = coef[k];
    out->terms.push_back(row);
  }
  out->fit.residual = fig.S;
  out->fit.compactness = fig.C;
  out->fit.F = fig.F;
  // After an automatic selection the total is already in the report, set beside the steps, and is
  // kept so that it remains the residual before the first of those steps.
  if (!r.automatic) out->total = fig.T;
  SingleFitStatistics(design.data(), y, static_cast<int>(n), m, fig.S, HasConstant(terms),
                      workers, &out->terms, &out->fit, &out->cov_root);
  return true;
}

// Keeps the order of the terms and sets the third member of each FormulaTerm to 0, as ToStep does.
std::vector<FormulaTerm> ToFormula(const std::vector<engine::Term>& terms) {
  std::vector<FormulaTerm> out;
  for (const engine::Term& t : terms) out.push_back({t.column, t.function, 0});
  return out;
}

// One template serves both the float and the double selection; widening either to the report's
// double loses nothing.
template <class T>
StepRow ToStep(const engine::Step<T>& s) {
  StepRow row;
  row.term = {s.term.column, s.term.function, 0};
  row.residual = static_cast<double>(s.residual);
  row.compactness = static_cast<double>(s.compactness);
  row.F = static_cast<double>(s.F);
  return row;
}

// The forward rules in arithmetic P on columns of T; with weights, scale
// holds sqrt(w) at every point and y the scaled values (else null).
template <engine::Arithmetic P>
bool SelectVelto(const std::vector<const typename P::Stored*>& x_values,
                 const typename P::Stored* y, const typename P::Stored* scale,
                 const std::vector<engine::Candidates>& candidates,
                 const DataSet& d, const FitRequest& r, std::size_t basis_bytes, Progress* progress,
                 FitReport* out, std::vector<FormulaTerm>* terms, std::string* error) {
  using T = typename P::Stored;
  const Index m = d.points;
  // Checked before any allocation: with the constant alone there is nothing for the rules to
  // choose from.
  if (!AnyBesidesConstant(candidates)) {
    *error = ExtStatusText(engine::ExtStatus::kNoCandidates, m, 0);
    return false;
  }
  // With a single point the limit m - 1 below would be 0, leaving a design without columns.
  if (m < 2) {
    *error = TooFew(m, 1);
    return false;
  }
  engine::Problem<T> problem;
  problem.points = m;
  problem.y = {y, 1};
  problem.scale = scale;
  // x_values, candidates and r.x_columns are parallel lists: entry j of each must describe the
  // same variable, so the caller builds all of them in the order of r.x_columns.
  for (size_t j = 0; j < r.x_columns.size(); ++j)
    problem.x.push_back({r.x_columns[j], {x_values[j], 1}, candidates[j]});
  engine::SelectOptions options;
  // No more terms than the points less one, nor than the candidates: the
  // limit bounds the design's memory before it is allocated.
  long long offered = 1;  // the constant
  // The constant is already counted, so function 1 is skipped here; otherwise it would be counted
  // once more for each variable.
  for (const engine::Candidates& c : candidates)
    for (int f = 2; f <= engine::kFunctions; ++f) offered += c[static_cast<size_t>(f)] ? 1 : 0;
  // For example, a requested limit of 20 with 12 points and two variables offering 3 and 5
  // functions gives offered = 9 and min(20, 11, 9) = 9. The minimum is taken in long long, so a
  // large point count is not narrowed before it is compared.
  options.limit = static_cast<int>(std::min<long long>({r.limit, m - 1, offered}));
  options.workers = r.workers;
  options.basis_bytes = basis_bytes;
  options.top = r.top;
  const size_t limit = static_cast<size_t>(options.limit);
  // The selection writes each design column before it reads it: the memory
  // is not cleared first, and is touched by the threads that fill it.
  const std::unique_ptr<T[]> design(new T[static_cast<size_t>(m) * limit]);
  // The coefficients and residuals are working space for the selection and are dropped on return.
  // The report takes the total, the steps, the terms and the alternatives; the chosen terms are
  // fitted anew afterwards.
  std::vector<T> coef(limit, T(0.0f));
  std::vector<T> resid(static_cast<size_t>(m));
  int step = 1;  // the step under way
  // Step 1 is announced before the selection starts, and the callback then announces the step that
  // follows. With a limit of 3 the callback's first two calls announce 2 and 3, and its third
  // announces nothing, since no step can come after it.
  if (progress) progress->Step(step, options.limit);
  const engine::ForwardSelection<T> sel =
      engine::Select<P>(problem, options, {design.get(), m, 1}, coef.data(), resid.data(),
                        [&](const engine::Step<T>&) {
                          if (progress && step < options.limit)
                            progress->Step(++step, options.limit);
                        });
  // The message for kNoFirstTerm is complete in itself; another failure gets a prefix saying that
  // it arose in the equations of the first step.
  if (sel.status != engine::Status::kOk) {
    *error = sel.status == engine::Status::kNoFirstTerm
                 ? StatusText(sel.status)
                 : "the first step's equations failed: " + StatusText(sel.status);
    return false;
  }
  out->total = static_cast<double>(sel.total);
  for (const engine::Step<T>& s : sel.steps) out->steps.push_back(ToStep(s));
  *terms = ToFormula(sel.terms);
  // The best candidates of the step that added the last term: each the
  // terms before that step with the candidate, its criterion the step's
  // score; only the term chosen has a residual, that of the step's fit.
  const size_t before = sel.terms.size() - 1;
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // An empty sel.best leaves the alternatives empty. Entry 0 is the candidate that was chosen.
  for (size_t k = 0; k < sel.best.size(); ++k) {
    // With 4 terms in the final model, before is 3: each alternative is the first three of
    // sel.chosen plus one candidate, so all of them have as many terms as the model chosen.
    std::vector<engine::Term> model(sel.chosen.begin(),
                                    sel.chosen.begin() + static_cast<std::ptrdiff_t>(before));
    model.push_back(sel.best[k].term);
    // The candidate was appended last, so the model is put in order of column and then function:
    // (0,1), (2,5) and the candidate (1,7) become (0,1), (1,7), (2,5).
    std::sort(model.begin(), model.end(), [](const engine::Term& a, const engine::Term& b) {
      return a.column != b.column ? a.column < b.column : a.function < b.function;
    });
    engine::Alternative a;
    a.terms = ToFormula(model);
    a.criterion = static_cast<double>(sel.best[k].score);
    // Index before is the step that added the last term, the fourth of 4. The other candidates
    // were scored but not fitted, so their residual is marked as not a number rather than 0, which
    // would read as a perfect fit.
    a.residual = k == 0 ? static_cast<double>(sel.steps[before].residual) : kNaN;
    a.r2_adjusted = kNaN;
    a.residual_sd = kNaN;
    out->alternatives.push_back(std::move(a));
  }
  return true;
}

// ---- Extended precision ----

// The fit's terms are those given less the aliased ones.
void TakeExtFit(const engine::ExtFit& fit, FitReport* out) {
  const std::vector<FormulaTerm>& terms = fit.terms;
  out->aliased = fit.aliased;
  out->terms.clear();
  // The vectors of the fit run parallel to fit.terms, the terms kept, not to the list that was
  // requested. Index k is therefore valid in all of them even when some terms were aliased.
  for (size_t k = 0; k < terms.size(); ++k) {
    TermRow row;
    row.term = terms[k];
    row.coefficient = fit.coef[k];
    row.std_error = fit.std_error[k];
    row.t = fit.t[k];
    row.p = fit.p[k];
    row.ci95_low = fit.ci95_low[k];
    row.ci95_high = fit.ci95_high[k];
    out->terms.push_back(row);
  }
  out->fit.residual = fit.residual;
  out->fit.compactness = fit.compactness;
  out->fit.F = fit.F;
  engine::CopySummary(fit, &out->fit);
  out->fit.press = fit.press;
  out->fit.r2_predicted = fit.r2_predicted;
  out->fit.max_leverage = fit.max_leverage;
  out->fit.max_leverage_point = fit.max_leverage_point;
  out->fit.max_cook = fit.max_cook;
  out->fit.max_cook_point = fit.max_cook_point;
  out->cov_root = fit.rinv;
}

// The weights are passed by address even when the data has none, in which case the vector is
// empty. On failure the report's terms and figures are left untouched.
bool FitExtended(const DataSet& d, const FitRequest& r, const std::vector<FormulaTerm>& terms,
                 FitReport* out, std::string* error) {
  const engine::ExtFit fit =
      engine::FitTermsQ(d.wide, r.y_column, terms, *r.workers, &d.weights);
  if (fit.status != engine::ExtStatus::kFit) {
    *error = ExtStatusText(fit.status, d.points, terms.size());
    return false;
  }
  TakeExtFit(fit, out);
  if (!r.automatic) out->total = fit.total;
  return true;
}

// The best-subset search on a table in quadruple precision: the steps, the
// terms, and (extended precision) the fit.
bool SearchBest(const engine::TableQ& table, const std::vector<Quad>* weights,
                const FitRequest& r, Progress* progress,
                FitReport* out, std::vector<FormulaTerm>* terms, engine::ExtFit* fit,
                std::string* error) {
  engine::BestOptions options;
  options.max_terms = r.limit;
  options.trig_columns = r.trig_columns;
  options.workers = r.workers;
  options.weights = weights;
  // Without a progress object options.progress stays unset. The lambda holds a copy of the
  // pointer, so the object must outlive the SelectBest call.
  if (progress)
    options.progress = [progress](const engine::BestProgress& at) {
      switch (at.stage) {
        case engine::BestProgress::kSums:
          progress->Sums(at.done, at.total);
          break;
        // Both search stages share one display call; its second argument tells the exhaustive
        // stage from the growing one.
        case engine::BestProgress::kExhaustive:
        case engine::BestProgress::kGrow:
          progress->Search(at.size, at.stage == engine::BestProgress::kExhaustive, at.done,
                           at.total);
          break;
        case engine::BestProgress::kFinalFit:
          progress->Stage("best subset: the final fit");
          break;
      }
    };
  engine::SelectResult best = engine::SelectBest(table, r.y_column, r.x_columns, options);
  if (best.status != engine::ExtStatus::kFit) {
    *error = ExtStatusText(best.status, table.points, best.terms.size());
    return false;
  }
  // The total is read here, before best.fit is moved out to the caller further down.
  out->total = static_cast<double>(best.fit.total);
  for (const engine::SelectStep& s : best.steps) {
    StepRow row;
    row.term = s.term;
    row.residual = s.residual;
    row.compactness = s.compactness;
    row.F = s.F;
    out->steps.push_back(row);
  }
  *terms = best.terms;
  *fit = std::move(best.fit);
  out->alternatives = std::move(best.alternatives);
  return true;
}

// ---- The selector: none (the given terms), velto or best ----

// The terms chosen, and in extended precision with --select=best the fit
// the search made of them.
struct Chosen {
  std::vector<FormulaTerm> terms;
  // Set only by ChooseBest in extended precision. When it is empty, FitChosen makes the fit
  // itself.
  std::optional<engine::ExtFit> fit;
};

// Both precisions run the same quadruple search but differ in what they keep. In single precision
// the search's fit stays in the local variable and is dropped, so that the reported coefficients
// come from FitSingle; in extended precision it is handed on and the terms need not be fitted
// twice.
bool ChooseBest(const DataSet& data, const FitRequest& r, Progress* progress, FitReport* out,
                Chosen* chosen, std::string* error) {
  engine::ExtFit fit;
  if (r.precision == Precision::kSingle) {
    // The search runs on the single values, widened exactly; the terms it
    // chooses are fitted in single precision.
    engine::TableQ table;
    table.points = data.points;
    // Every column is copied, not just those of the request, so that the column numbers in r index
    // this table as they do data.single.
    table.col.resize(data.single.size());
    for (size_t c = 0; c < data.single.size(); ++c)
      table.col[c].assign(data.single[c].begin(), data.single[c].end());
    return SearchBest(table, nullptr, r, progress, out, &chosen->terms, &fit, error);
  }
  if (!SearchBest(data.wide, &data.weights, r, progress, out, &chosen->terms, &fit, error))
    return false;
  chosen->fit = std::move(fit);
  return true;
}

// Finds the candidates of each variable from the smallest and largest value of its column, then
// runs SelectVelto in float on the data's own columns or in double on rounded copies. It leaves
// chosen->fit empty, so the terms are fitted afterwards in the precision of the request.
bool ChooseVelto(const DataSet& data, const FitRequest& r, Progress* progress, FitReport* out,
                 Chosen* chosen, std::string* error) {
  const bool single = r.precision == Precision::kSingle;
  std::vector<engine::Candidates> candidates;
  for (const int c : r.x_columns) {
    const ColumnStats& s = data.stats[static_cast<size_t>(c)];
    engine::Candidates cand;
    // The range is judged in the arithmetic of the fit: the extremes are rounded to float for
    // single precision, while extended precision asks SuitQ about one function at a time.
    if (single) {
      cand = engine::SuitableFunctions(static_cast<float>(s.min), static_cast<float>(s.max));
    } else {
      for (int f = 1; f <= engine::kFunctions; ++f)
        cand[static_cast<size_t>(f)] = engine::SuitQ(s.min, s.max, f);
    }
    candidates.push_back(WithTrig(cand, InList(r.trig_columns, c)));
  }
  if (single) {
    // These are pointers into data.single; nothing is copied, so the data must stay in place until
    // the selection returns.
    std::vector<const float*> x;
    for (const int c : r.x_columns) x.push_back(data.single[static_cast<size_t>(c)].data());
    return SelectVelto<Single>(x, data.single[static_cast<size_t>(r.y_column)].data(), nullptr,
                               candidates, data, r, engine::SelectOptions{}.basis_bytes, progress,
                               out, &chosen->terms, error);
  }
  // The rules run on the values rounded to double, rounded by the run's
  // threads a block of points at a time.
  const size_t points = static_cast<size_t>(data.points);
  // from lists the x columns in the order of the request with y last, and to holds the rounded
  // copy of each at the same index. The code below relies on y being the last entry.
  std::vector<const std::vector<Quad>*> from;
  std::vector<std::unique_ptr<double[]>> to;
  for (const int c : r.x_columns) from.push_back(&data.wide.col[static_cast<size_t>(c)]);
  from.push_back(&data.wide.col[static_cast<size_t>(r.y_column)]);
  // The arrays are left uninitialised, since the tasks below write every element before it is
  // read.
  for (size_t k = 0; k < from.size(); ++k) to.emplace_back(new double[points]);
  constexpr size_t kBlock = size_t{1} << 16;
  // Rounds up so that a partial last block is counted: 150000 points in blocks of 65536 make 3
  // blocks.
  const size_t blocks = (points + kBlock - 1) / kBlock;
  // One task is one block of one column. With 3 columns of 3 blocks there are 9 tasks, and task 5
  // gets k = 5 / 3 = 1 and start = 2 * 65536 = 131072, stopping at 150000 and not at the block's
  // end. No two tasks write the same element, so they need no lock.
  r.workers->Run(static_cast<Index>(from.size() * blocks), [&](Index t) {
    const size_t k = static_cast<size_t>(t) / blocks;
    const size_t start = static_cast<size_t>(t) % blocks * kBlock;
    const Quad* q = from[k]->data();
    double* d = to[k].get();
    for (size_t i = start; i < std::min(points, start + kBlock); ++i) d[i] = engine::DoubleOfQuad(q[i]);
  });
  const std::vector<Quad>& yq = *from.back();
  double* yd = to.back().get();
  // Weights scale every row by sqrt(w), as the extended fit does: y here,
  // the basis values in the rules.
  std::vector<double> scale;
  // This must follow the rounding tasks, as it overwrites the plain y they wrote. The product is
  // formed from the quadruple values and rounded once, rather than multiplying two values already
  // rounded.
  if (!data.weights.empty()) {
    for (size_t i = 0; i < yq.size(); ++i) {
      const Quad root = sqrtq(data.weights[i]);
      scale.push_back(static_cast<double>(root));
      yd[i] = static_cast<double>(yq[i] * root);
    }
  }
  std::vector<const double*> x;
  // The bound k + 1 leaves out the last array, which is y. With two x columns to has 3 entries,
  // and k takes 0 and 1.
  for (size_t k = 0; k + 1 < to.size(); ++k) x.push_back(to[k].get());
  // A null scale tells the rules that the fit is unweighted. The arrays behind x, yd and scale are
  // local, which is enough because just terms and figures leave this call.
  return SelectVelto<DoubleArithmetic>(x, yd, scale.empty() ? nullptr : scale.data(),
                                       candidates, data, r, kDoubleBasisBytes,
                                       progress, out, &chosen->terms, error);
}

// Given terms pass through unchanged, with no steps or total written; the fitter then supplies the
// total.
bool Choose(const DataSet& data, const FitRequest& r, Progress* progress, FitReport* out,
            Chosen* chosen, std::string* error) {
  if (!r.automatic) {
    chosen->terms = r.terms;
    return true;
  }
  return r.select == Selection::kBest ? ChooseBest(data, r, progress, out, chosen, error)
                                      : ChooseVelto(data, r, progress, out, chosen, error);
}

// ---- The fitter: single or extended precision ----

// The interactive arithmetic has no aliasing: terms that are a combination
// of others at the data (engine/ext_fit.h, found on the single values
// widened exactly) make the equations singular, whatever the rounding of
// its elimination leaves. false with *error when they are.
bool SingleTermsIndependent(const DataSet& data, const FitRequest& r,
                            const std::vector<FormulaTerm>& terms, std::string* error) {
  engine::TableQ table;
  table.points = data.points;
  table.col.resize(data.single.size());
  for (size_t c = 0; c < data.single.size(); ++c)
    table.col[c].assign(data.single[c].begin(), data.single[c].end());
  // This fit serves as a test: its status and aliased terms are read and its coefficients ignored.
  const engine::ExtFit check = engine::FitTermsQ(table, r.y_column, terms, *r.workers);
  // Other failures, such as too few points, also count as independent when no term is aliased.
  // FitSingle then meets the problem itself and reports it in its own words.
  if (check.status != engine::ExtStatus::kSingular && check.aliased.empty()) return true;
  *error = StatusText(engine::Status::kSingular);
  // Only the first aliased term is named. The constant needs its own wording because column 0
  // stands for no data column that could supply a label.
  if (!check.aliased.empty())
    *error += " (" +
              (check.aliased[0].column == 0
                   ? std::string("the constant")
                   : data.Label(check.aliased[0].column) + ":" + engine::TermName(check.aliased[0])) +
              " is a combination of the terms before it)";
  return false;
}

bool FitChosen(const DataSet& data, const FitRequest& r, const Chosen& chosen,
               Progress* progress, FitReport* out, std::string* error) {
  // A fit brought along by the search is taken as it is; otherwise the terms are fitted here in
  // the precision of the request.
  if (chosen.fit) {
    TakeExtFit(*chosen.fit, out);
  } else {
    // The test is for terms the user gave. Those of an automatic selection go straight to
    // FitSingle, which can still report singular equations.
    if (r.precision == Precision::kSingle && !r.automatic &&
        !SingleTermsIndependent(data, r, chosen.terms, error))
      return false;
    if (progress) progress->Stage("the final fit");
    const bool fitted = r.precision == Precision::kSingle
                            ? FitSingle(data, r, chosen.terms, out, error)
                            : FitExtended(data, r, chosen.terms, out, error);
    if (!fitted) return false;
  }
  // Both branches have filled the rows and the residual by now, which FinishFormula needs.
  FinishFormula(out);
  return true;
}

}  // namespace

// Chooses the terms on the sample, then has fit_all fit them to every point. Without a sample the
// terms are r.terms, whatever r.automatic says. data supplies the names, the point count and the
// labels of the report; its values are not read here.
bool RunStreamedFit(const DataSet& data, const DataSet* sample, const FitRequest& r,
                    const FitAll& fit_all, Progress* progress, FitReport* out,
                    std::string* error) {
  StartReport(data, r, out);
  Chosen chosen;
  if (sample != nullptr) {
    FitRequest on_sample = r;
    // The limit must suit the sample and not the full data: a limit of 20 on a sample of 15 points
    // becomes 14, which leaves one point more than terms.
    on_sample.limit = static_cast<int>(std::min<long long>(r.limit, sample->points - 1));
    if (!Choose(*sample, on_sample, progress, out, &chosen, error)) return false;
    out->sample_rows = sample->points;
  } else {
    chosen.terms = r.terms;
  }
  if (progress) progress->Stage("the final fit");
  engine::ExtFit fit;
  // A fit that the search left in chosen.fit belongs to the sample alone, so it is not used. When
  // fit_all returns false, *error is left as fit_all set it; a fit that ran but failed is caught
  // by the status test below.
  if (!fit_all(chosen.terms, &fit, error)) return false;
  if (fit.status != engine::ExtStatus::kFit) {
    *error = ExtStatusText(fit.status, data.points, chosen.terms.size());
    return false;
  }
  TakeExtFit(fit, out);
  // Replaces the value StartReport took from data.weights, since the streamed fit itself knows
  // whether weights were applied.
  out->weighted = fit.weighted;
  if (!r.automatic) out->total = fit.total;
  out->streamed = true;
  FinishFormula(out);
  return true;
}

// Runs the stages in order: StartReport resets the report, Choose settles the terms and, for an
// automatic selection, writes the total and steps, and FitChosen adds the rows, figures and
// formula. The && stops at the first failure, whose text is in *error. The report may then be
// partly filled, for instance with the steps of a selection whose final fit failed, so callers
// should use it only on true.
bool RunFit(const DataSet& data, const FitRequest& r, Progress* progress, FitReport* out,
            std::string* error) {
  StartReport(data, r, out);
  Chosen chosen;
  return Choose(data, r, progress, out, &chosen, error) &&
         FitChosen(data, r, chosen, progress, out, error);
}

}  // namespace velto::batch
