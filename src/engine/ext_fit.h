// SPDX-License-Identifier: MIT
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
//   kSingular     2  every term is aliased (below): no term is left to fit.
// Aliased terms are not a refusal: the terms left are fitted (from the
// triangle of their columns, formed again from the factorisation's), terms
// holds them and aliased the ones left out, in the order given.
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
//                1 - S / sum (y(i) - mean y)^2 (spread_q: formed in one
//                pass, each block's weight, mean and sum about its mean
//                merged in the factorisation's tree); without one, uncentred:
//                1 - S / T (the convention of reference data for models
//                through the origin). NaN when its denominator is 0
//                (r2_note says why), 0 for the constant alone.
//   r2_adjusted  with a constant 1 - (1 - r2) (m - 1) / (m - n); without
//                1 - (1 - r2) m / (m - n).
//   F_statistic  R's F about the mean, and F_p its p value (statistics.h).
//   exact        S <= kExactFitRelative * T: t, p, F_statistic and F_p
//                are then NaN ("essentially perfect fit").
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
// weights: when given, one for each point, each above 0 and finite (else
// kBadInput): weighted least squares, the rows of the design and y scaled
// by the square roots of the weights. S, T and the spread are then
// weighted (T = sum w y^2, the mean the weighted mean), and aic and bic
// take - sum ln w_i, as R's lm(weights =) gives them.
//   press        sum (r_i / (1 - h_i))^2, r_i the (weighted) residual and
//                h_i the leverage, the diagonal of the hat matrix, from R^-1.
//   r2_predicted 1 - press / spread (NaN when spread is 0).
//   max_leverage, max_cook: the largest h_i and Cook's distance
//                r_i^2 h_i / (n s^2 (1 - h_i)^2), with their points.
//   These figures of each point come from a second pass over the points in
//   double-double (about 106 bits): r_i to about 1E-30 of the values that
//   form it (|y_i| + sum_k |coef[k] d_k(i)|), h_i to about 1E-30 times the
//   condition of R, far below the digits reported while S > 2^-64 T; at or
//   below that (an exact fit, or nearly, where r_i would be rounding), in
//   quadruple precision.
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

// A term is aliased (left out of the fit, as R's lm leaves a column out,
// and listed in ExtFit::aliased) when its column of the design keeps at
// most this fraction of its length after its projection on the terms kept
// before it: the others' combination up to a few hundred times the
// rounding of data given as doubles (about 1E-16), so that x3 = 2 x2 in
// 17-digit text is aliased, while the worst-conditioned reference data
// (a polynomial of degree 10, whose last column keeps 5E-8 of its length)
// are fitted whole. (R's lm uses 1E-7, which leaves that last term out.)
inline constexpr double kAliasTolerance = 1.0E-13;

// An exact fit in extended precision: a residual S at most this fraction of
// the total T (the F-value above; the best search's end and its steps).
// The threshold is relative because S scales with the square of the data:
// an absolute one would call every fit of small values exact and no fit of
// large ones. The single precision keeps the interactive program's rule,
// an absolute 1.0E-18 (kExactFit, fit.h), to give its figures bit for bit.
inline constexpr double kExactFitRelative = 1.0E-30;

struct ExtFit {
  ExtStatus status = ExtStatus::kBadInput;
  std::vector<FormulaTerm> terms;  // as given, less the aliased ones
  std::vector<FormulaTerm> aliased;  // left out: a combination of the terms before them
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
  Quad spread_q = 0;               // the denominator of r2 (about the mean with a constant)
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
  bool exact = false;
  double F_statistic = 0.0;
  double F_p = 0.0;
  const char* r2_note = nullptr;

  bool weighted = false;
  // Whether the figures of each point below (press, r2_predicted,
  // max_leverage, max_cook and their points) were computed: FitTermsQ
  // computes them, from a second pass over the points; a fit of rows that
  // streamed past (ext_stream.h) cannot, and leaves them NaN (the points 0).
  bool has_point_figures = false;
  // R^-1 of the (weighted) design's QR rounded to double, n x n upper
  // triangle column-major (rinv[j * n + i], i <= j): (X'WX)^-1 = R^-1 R^-T.
  std::vector<double> rinv;
  double press = 0.0;             // the leave-one-out prediction sum of squares
  double r2_predicted = 0.0;      // 1 - PRESS / spread
  double max_leverage = 0.0;      // the largest h_i, at point max_leverage_point (from 1)
  long long max_leverage_point = 0;
  double max_cook = 0.0;          // the largest Cook's distance, at max_cook_point
  long long max_cook_point = 0;
};

ExtFit FitTermsQ(const TableQ& t, int ycol, const std::vector<FormulaTerm>& terms,
                 int threads = 1, const std::vector<Quad>* weights = nullptr);
// The same fit on the caller's worker threads.
ExtFit FitTermsQ(const TableQ& t, int ycol, const std::vector<FormulaTerm>& terms,
                 Workers& workers, const std::vector<Quad>* weights = nullptr);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_EXT_FIT_H_
