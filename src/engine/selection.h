// SPDX-License-Identifier: MIT
// Automatic term selection by forward steps, over any number of points and
// variables, and the sort of the final list.
//
// Select<P>(problem, options, design, coef, resid, on_step) adds one term a
// step. Every candidate (variable j, function f in j's candidate set) is
// scored against the current residual r: q = sf^2 / sff / s, where
// sf = sum of r(i) f(x(i)) and sff = 1.0E-19 + sum of f(x(i))^2 (running
// sums over the points in order) and s is the current residual; the first
// candidate of largest |q| in the order j = 0.., f = 1..60 becomes the next
// term (the constant, function 1, only until it is chosen, and never a term
// chosen before; the constant is recorded as column 0). When no candidate
// scores above 0.0 the previous step's term is taken again (its singular
// equations then end the selection); in the first step that is a failure,
// kNoFirstTerm. Then all terms are refitted (NormalFit, FitFigures) and the
// step recorded. A step stays when its fit succeeded, the residual fell, the
// compactness is below kMaxCompact and the F-value above kMinF; the
// selection goes on while steps stay, the residual is above kExactFit and
// fewer than options.limit terms are in. A final step that does not stay is
// dropped (but one term is always kept), and the list is sorted by column,
// the constant first (SHSORT, engine/shsort.h).
//
// The caller owns the data and the arrays of the fit:
//   design  points x limit: on return terms 0..chosen.size()-1 of the last
//           step, in the order chosen;
//   coef    limit values, in/out: the last step's coefficients; a step whose
//           equations fail leaves them as they were and its figures are
//           formed from them (give zeros at the start);
//   resid   points values: the last step's residuals.
// Results are the same bit for bit whatever options.threads and
// options.basis_bytes: threads share out candidates, never a running sum.
// on_step, when given, is called after each step in the calling thread.
// With options.top = K above 0, the result also holds the K best candidates
// of the step that added the last term kept (best): the step's own scores q,
// the largest first, ties in the scoring order, so the term chosen is first.
//
// Outcomes: kOk with terms (1 to limit of them); kSingular or kNotFinite,
// the first step's equations failed (steps and chosen hold that step, terms
// is empty); kNoFirstTerm, nothing scored in the first step (no step made,
// resid holds y).
//
// Interactive limits (500 points, 8 variables, 20 terms) are the dialog's;
// here only memory bounds the problem. The basis values of the candidates
// are kept, in groups of eight functions of a variable (points x 8 stored
// values a group; the constant needs none), the groups dearest to form
// first, while they fit in options.basis_bytes, and formed afresh at each
// step beyond it (a buffer of 4,096 points x 8 values a task): 1,000,000
// points of 8 variables with functions 2 to 40 each keep 40 groups, 1.28 GB
// in single precision. A policy whose functions 2 to 40 are the
// catalogue's expressions in double (P::kCatalogueInDouble) keeps none of
// their values: their sums are formed in registers, four variables side by
// side (engine/power_sums.h, shared_sums.h), from the four variables' x
// interleaved (m x 4 doubles, always, counted in options.basis_bytes) and,
// for the logarithms, cube roots and exponentials, the one value a family
// shares, kept in the same layout (m x 4 doubles a family: cube roots
// first, then the exponentials, then the logarithms) while
// options.basis_bytes lasts and formed afresh beyond it; 1,000,000 points
// of 8 variables keep it all in 704 MB. Besides these the engine takes
// limit^2 values and small lists.
#ifndef VELTO_ENGINE_SELECTION_H_
#define VELTO_ENGINE_SELECTION_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/arithmetic.h"
#include "engine/catalogue.h"
#include "engine/fit.h"
#include "engine/shsort.h"
#include "engine/status.h"
#include "engine/parallel.h"
#include "engine/view.h"

namespace velto::engine {

// The start of every sff: keeps the score of an all-zero function defined.
constexpr float kSffStart = 1.0E-19f;
// A step stays only with a compactness below this and an F-value above the
// other.
constexpr float kMaxCompact = 10.0f;
constexpr float kMinF = 100.0f;

// Bit n set: function n may be tried (bit 0 unused).
using Candidates = std::bitset<kFunctions + 1>;

// The functions SUIT admits for a variable in xmin..xmax.
Candidates SuitableFunctions(float xmin, float xmax);

// The candidates with the trig functions only (trig: 1 and 41..60) or
// without them (not trig: 1..40).
Candidates TrigChoice(Candidates c, bool trig);

template <class T>
struct Variable {
  int column = 0;          // the caller's column number, 1 or more, as terms record it
  Column<T> values;        // the variable at the points
  Candidates candidates;   // the functions that may be tried on it
};

template <class T>
struct Problem {
  Index points = 0;             // m, 1 or more
  Column<T> y;                  // the dependent values
  std::vector<Variable<T>> x;   // the independent variables, in scoring order
  // Weighted least squares: when set, sqrt(w(i)) at every point (above 0),
  // and y holds sqrt(w(i)) y(i); every basis value, the constant's too, is
  // scaled by it as it is formed, so the sums are the weighted ones.
  const T* scale = nullptr;
};

struct SelectOptions {
  int limit = 20;                             // at most this many terms, 1 or more
  int threads = 1;                            // 1 (or less): the calling thread only
  Workers* workers = nullptr;                 // when set, used instead of threads
  std::size_t basis_bytes = std::size_t{3} << 29;  // 1.5 GiB of kept basis values
  int top = 0;                                // keep this many best candidates (0: none)
};

// A candidate as a step scored it.
template <class T>
struct ScoredTerm {
  Term term;  // column 0 for the constant
  T score;    // q = sf^2 / sff / s
};

template <class T>
struct Step {
  Term term;          // the term the step added (column 0 for the constant)
  T residual;         // the figures of its fit
  T compactness;
  T F;
  Status status;      // of its normal equations
  bool stays;         // the acceptance rule above
};

template <class T>
struct ForwardSelection {
  Status status = Status::kOk;    // kOk; kSingular or kNotFinite: the first
                                  // step's equations failed; kNoFirstTerm
  T total{};                      // the sum of squared y: the residual before step 1
  std::vector<Step<T>> steps;     // every step made, in order
  std::vector<Term> chosen;       // the last step's terms in the order chosen:
                                  // the columns of design and coef
  std::vector<Term> terms;        // the result, sorted; empty on failure
  // With options.top above 0: the best candidates of the step that added
  // the last term of terms, at most top of them, the term chosen first.
  std::vector<ScoredTerm<T>> best;
};

template <Arithmetic P>
ForwardSelection<typename P::Stored> Select(
    const Problem<typename P::Stored>& problem, const SelectOptions& options,
    Matrix<typename P::Stored> design, typename P::Stored* coef, typename P::Stored* resid,
    const std::function<void(const Step<typename P::Stored>&)>& on_step = nullptr);

}  // namespace velto::engine

#include "engine/selection_impl.h"

#endif  // VELTO_ENGINE_SELECTION_H_
