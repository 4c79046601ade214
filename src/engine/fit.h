// The least-squares fit of given terms: basis values, the normal equations
// and the fit figures, over any number of points m.
//
// BasisColumn<P>(x, function, m, out, stride): out[i * stride] =
//   P::Basis(x[i], function) for i = 0..m-1; exactly 1 for function 1,
//   without reading x (which may then be empty).
// SumOfSquares<P>(y, m): the running sum of y(i)^2 over the points in order,
//   from 0, each addition rounded (AddProduct).
// NormalFit<P>(design, y, n, m, a, b, order, coef): the normal equations of
//   terms 0..n-1 of design, every element a running sum over the points in
//   order: a(j, k) = sum d(j, i) d(k, i) in a (n * n, leading dimension n;
//   the two triangles hold the same sums), b(k) = sum d(k, i) y(i); then
//   solved by Solve into coef. Returns Solve's status, or kNotFinite when a
//   sum or a coefficient is infinite or not a number (beyond the stored
//   range): such a solution is no fit; coef is then unchanged (a sum) or of
//   no use (a coefficient). n below 1: kNoTerms, nothing written.
// FitFigures<P>(design, y, coef, n, m, resid): resid(i) = y(i) minus the
//   terms one by one (each subtraction rounded), and the figures of the fit:
//   S the residual (sum of resid^2), T the sum of y^2, C the compactness
//   (sum over k of coef(k)^2 times the sum of d(k, i)^2, over T) and F the
//   F-value (m - n)(T - S) / S / n, 0 when S is at most kExactFit. Every sum
//   is a running sum over the points in order.
// Arrays are the caller's: design m x n (view.h), y m values, a n * n, b,
// order and coef n each, resid m. The routines keep no state and may run on
// different arrays in different threads.
#ifndef VELTO_ENGINE_FIT_H_
#define VELTO_ENGINE_FIT_H_

#include "engine/arithmetic.h"
#include "engine/simeq.h"
#include "engine/status.h"
#include "engine/view.h"

namespace velto::engine {

// A residual at or below this is an exact fit: no F-value, no further step.
constexpr float kExactFit = 1.0E-18f;

template <class V>
struct Figures {
  V S;
  V T;
  V C;
  V F;
};

template <Arithmetic P>
void BasisColumn(Column<typename P::Stored> x, int function, Index m, typename P::Stored* out,
                 Index stride) {
  using T = typename P::Stored;
  if (function == 1) {
    for (Index i = 0; i < m; ++i) out[i * stride] = T(1.0f);
    return;
  }
  if constexpr (requires(const T* p, T* q) { P::BasisColumn(p, m, function, q, stride); }) {
    if (x.stride == 1) return P::BasisColumn(x.data, m, function, out, stride);
  }
  for (Index i = 0; i < m; ++i) out[i * stride] = P::Basis(x[i], function);
}

template <Arithmetic P>
typename P::Stored SumOfSquares(Column<typename P::Stored> y, Index m) {
  typename P::Stored t(0.0f);
  for (Index i = 0; i < m; ++i) t = P::AddProduct(t, y[i], y[i]);
  return t;
}

template <Arithmetic P, class I>
Status NormalFit(Matrix<typename P::Stored> design, Column<typename P::Stored> y, Index n,
                 Index m, typename P::Stored* a, typename P::Stored* b, I* order,
                 typename P::Stored* coef) {
  using T = typename P::Stored;
  if (n < 1) return Status::kNoTerms;
  for (Index e = 0; e < n; ++e) b[e] = T(0.0f);
  for (Index e = 0; e < n * n; ++e) a[e] = T(0.0f);
  // Every element keeps its own running sum over the points in order. The
  // products d(k)d(j) and d(j)d(k) are the same exact value, so the two
  // triangles hold the same sums: the lower one is accumulated, down the
  // columns where storage is consecutive, and copied into the upper one.
  for (Index i = 0; i < m; ++i) {
    const T yi = y[i];
    for (Index k = 0; k < n; ++k) b[k] = P::AddProduct(b[k], design(k, i), yi);
    for (Index j = 0; j < n; ++j) {
      T* col = a + j * n;
      const T dj = design(j, i);
      for (Index k = j; k < n; ++k) col[k] = P::AddProduct(col[k], design(k, i), dj);
    }
  }
  for (Index j = 0; j < n; ++j)
    for (Index k = j + 1; k < n; ++k) a[k * n + j] = a[j * n + k];
  // Sums that passed the stored range make a system whose solution means
  // nothing (an infinite pivot gives a zero coefficient): no fit.
  for (Index e = 0; e < n * n; ++e)
    if (!P::Finite(a[e])) return Status::kNotFinite;
  for (Index k = 0; k < n; ++k)
    if (!P::Finite(b[k])) return Status::kNotFinite;
  const Status st = Solve<P>(a, b, coef, order, n);
  if (st != Status::kOk) return st;
  for (Index k = 0; k < n; ++k)
    if (!P::Finite(coef[k])) return Status::kNotFinite;
  return Status::kOk;
}

namespace detail {

// The compactness and the F-value from S, T and the sum over the terms of
// coef(k)^2 times the term's sum of squares (cc).
template <Arithmetic P>
void Finish(Figures<typename P::Stored>* fig, typename P::Stored cc, Index m, Index n) {
  using T = typename P::Stored;
  using W = typename P::Wide;
  fig->C = P::Round(P::Widen(cc) / P::Widen(fig->T));
  if (fig->S > T(kExactFit)) {
    const W t = P::Widen(fig->T);
    const W s = P::Widen(fig->S);
    fig->F = P::Round(static_cast<W>(static_cast<double>(m - n)) * ((t - s) / s) /
                         static_cast<W>(static_cast<double>(n)));
  }
}

// One term's share of the compactness added: cc + dsum * c * c.
template <Arithmetic P>
typename P::Stored AddShare(typename P::Stored cc, typename P::Stored dsum,
                            typename P::Stored c) {
  return P::Round(P::Widen(cc) + P::Widen(dsum) * P::Widen(c) * P::Widen(c));
}

// The residual of one point: y minus the terms one by one.
template <Arithmetic P>
typename P::Stored Residual(Matrix<typename P::Stored> design, typename P::Stored y,
                            const typename P::Stored* coef, Index n, Index i) {
  typename P::Stored r = y;
  for (Index k = 0; k < n; ++k)
    r = P::Round(P::Widen(r) - P::Widen(design(k, i)) * P::Widen(coef[k]));
  return r;
}

}  // namespace detail

template <Arithmetic P>
Figures<typename P::Stored> FitFigures(Matrix<typename P::Stored> design,
                                       Column<typename P::Stored> y,
                                       const typename P::Stored* coef, Index n, Index m,
                                       typename P::Stored* resid) {
  using T = typename P::Stored;
  Figures<T> fig = {T(0.0f), T(0.0f), T(0.0f), T(0.0f)};
  for (Index i = 0; i < m; ++i) {
    const T yi = y[i];
    const T r = detail::Residual<P>(design, yi, coef, n, i);
    resid[i] = r;
    fig.T = P::AddProduct(fig.T, yi, yi);
    fig.S = P::AddProduct(fig.S, r, r);
  }
  // Each term's sum of squares over the points, then its share of the
  // compactness, term by term.
  T cc(0.0f);
  for (Index k = 0; k < n; ++k) {
    T dsum(0.0f);
    for (Index i = 0; i < m; ++i) dsum = P::AddProduct(dsum, design(k, i), design(k, i));
    cc = detail::AddShare<P>(cc, dsum, coef[k]);
  }
  detail::Finish<P>(&fig, cc, m, n);
  return fig;
}

}  // namespace velto::engine

#endif  // VELTO_ENGINE_FIT_H_
