// The extended-precision least-squares fit of a given list of terms, with
// the statistics the batch program reports. The data (TableQ), every basis
// value (PowQ and FofxFastQ, quad.h, the exponentials from catalogue_dd.h:
// the logarithms and exponentials through double-double, within about
// 1E-30 of the quadruple values), the coefficients and the sums below are
// quadruple precision; the design matrix is factorised by a Householder QR of blocks
// of points in double-double (about 106 bits, double_double.h; each column
// scaled by a power of two, so any quadruple value fits), the blocks'
// triangles merged in quadruple precision. The results are then given both
// in quadruple precision and rounded to double once.
//
// FitTermsQ(t, ycol, terms, threads): fits y = sum_k coef[k] * term_k(x).
// A term is a FormulaTerm (formula.h): the constant (function 1, any
// column), a catalogue function 2..60 of a data column, or (function 0) the
// integer power X**power, power -20..20. Suitability is the caller's check
// (SuitTermQ in quad.h); FitTermsQ evaluates what it is given and refuses
// the fit when a basis value is not finite.
//
// Status values (ExtFit::status), checked in this order:
//   kFit          0  fitted; every field below holds.
//   kBadInput     4  no terms; ycol or a term's column not held in t
//                    (TableQ::Holds); a function outside 0..60; a power
//                    outside -20..20.
//   kTooFewPoints 1  points <= number of terms: no degree of freedom left.
//   kNotFinite    3  a dependent value or a basis value is an infinity or
//                    not a number (or, checked after kSingular, a
//                    coefficient is).
//   kSingular     2  the terms are linearly dependent at the data: with each
//                    column of the design matrix scaled to unit length, a
//                    diagonal element of R is at most kSingularTolerance
//                    (the scaled matrix has a condition number beyond about
//                    1E27, within a few thousand rounding units of the
//                    working precision, 1.9E-34, of being exactly singular).
// On a refusal only status, terms, points and has_constant are set.
//
// Definitions (m points, n terms, y the dependent values, d_k(i) the value
// of term k at point i, r(i) = y(i) - sum_k coef[k] d_k(i)):
//   residual     S = sum r(i)^2, the square of the last diagonal element
//                of the QR of the design matrix with y as a last column
//                (the length of the residual vector, with no cancellation).
//   total        T = sum y(i)^2, not about the mean, as the interactive
//                program defines it.
//   compactness  C = (sum_k coef[k]^2 * sum_i d_k(i)^2) / T; 0 when T = 0.
//   F            F = (m - n) * ((T - S) / S) / n; 0 when S <= 1E-30 * T
//                (kExactFitRelative),
//                that is when the terms reproduce the data to the
//                resolution of a double (the interactive program shows an
//                exact fit the same way).
//   dof          m - n.
//   residual_sd  s = sqrt(S / (m - n)).
//   r2           with a constant among the terms, centred:
//                1 - S / sum (y(i) - mean y)^2; without one, uncentred:
//                1 - S / T (the convention of reference data for models
//                through the origin). 1 when its denominator is 0.
//   r2_adjusted  with a constant 1 - (1 - r2) (m - 1) / (m - n); without
//                1 - (1 - r2) m / (m - n).
//   aic, bic     from the Gaussian log-likelihood at the fitted variance
//                S / m, counting the n coefficients and the variance:
//                aic = m ln(2 pi S / m) + m + 2 (n + 1),
//                bic = m ln(2 pi S / m) + m + (n + 1) ln m;
//                minus infinity when S = 0.
//   std_error[k] s * sqrt(((X'X)^-1)_kk), from R^-1 of the QR.
//   t[k]         coef[k] / std_error[k] (an infinity, or NaN for 0/0, when
//                std_error[k] is 0: an exact fit).
//   p[k]         two-sided, Student t with m - n degrees of freedom:
//                P(|T| >= |t[k]|); 0 for an infinite t, NaN for a NaN t.
//   ci95         coef[k] -/+ q * std_error[k], q the 0.975 quantile of
//                Student t with m - n degrees of freedom.
// Fields that can be an infinity or NaN: t, p, aic, bic (as stated above);
// a JSON writer should write them as null.
//
// threads: worker threads for the basis values, the factorisation and the
// sums (0: the machine's hardware threads). The points are cut into blocks
// of a fixed size whatever the number of threads and the blocks are
// combined in a fixed order, so every result is the same bit for bit for
// any thread count.
#ifndef VELTO_ENGINE_EXT_FIT_H_
#define VELTO_ENGINE_EXT_FIT_H_

#include <vector>

#include "engine/formula.h"
#include "engine/parallel.h"
#include "engine/quad.h"
#include "engine/table_q.h"

namespace velto::engine {

enum class ExtStatus : int {
  kFit = 0,
  kTooFewPoints = 1,
  kSingular = 2,
  kNotFinite = 3,
  kBadInput = 4,
  kNoCandidates = 5,  // selection only (select_best.h)
};

// See kSingular above.
inline constexpr double kSingularTolerance = 1.0E-27;

// An exact fit in extended precision: a residual S at most this fraction of
// the total T (the F-value above; the best search's end and its steps).
// The threshold is relative because S scales with the square of the data:
// an absolute one would call every fit of small values exact and no fit of
// large ones. The single precision keeps the interactive program's rule,
// an absolute 1.0E-18 (kExactFit, fit.h), to give its figures bit for bit.
inline constexpr double kExactFitRelative = 1.0E-30;

struct ExtFit {
  ExtStatus status = ExtStatus::kBadInput;
  std::vector<FormulaTerm> terms;  // as given
  long long points = 0;            // m
  bool has_constant = false;       // a term with function 1 is present

  std::vector<Quad> coef_q;        // coefficients in quadruple precision
  std::vector<double> coef;        // the same rounded to double
  std::vector<double> std_error;
  std::vector<double> t;
  std::vector<double> p;
  std::vector<double> ci95_low;
  std::vector<double> ci95_high;

  Quad residual_q = 0;             // S
  Quad total_q = 0;                // T
  double residual = 0.0;           // S
  double total = 0.0;              // T
  double compactness = 0.0;        // C
  double F = 0.0;
  double r2 = 0.0;
  double r2_adjusted = 0.0;
  double residual_sd = 0.0;
  long long dof = 0;
  double aic = 0.0;
  double bic = 0.0;
};

ExtFit FitTermsQ(const TableQ& t, int ycol, const std::vector<FormulaTerm>& terms,
                 int threads = 1);
// The same fit on the caller's worker threads.
ExtFit FitTermsQ(const TableQ& t, int ycol, const std::vector<FormulaTerm>& terms,
                 Workers& workers);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_EXT_FIT_H_
