// SPDX-License-Identifier: MIT
// The least-squares fit of given terms: basis values, the normal equations
// and the fit figures, over any number of points m. Every program's fit in
// an arithmetic P (the interactive program's, velto-fit's single precision,
// the forward selection's steps) forms its sums here.
//
// The work is shared out over a fixed plan, the same for any number of
// threads: a task is a group of kRowSums elements of one row of the normal
// equations, or kFitBlock points of the residuals, or one term's sum of
// squares, and every sum is a running sum over the points in their order
// whoever forms it. `tasks` runs a plan: tasks(count, fn) calls fn(t) once
// for every t in 0..count-1 and returns when all have returned, on any
// threads (InOrder: in order on the calling thread). The results are the
// same bit for bit for every way of running them.
//
// BasisColumn<P>(x, function, m, out, stride): out[i * stride] =
//   P::Basis(x[i], function) for i = 0..m-1; exactly 1 for function 1,
//   without reading x (which may then be empty).
// SumOfSquares<P>(y, m): the running sum of y(i)^2 over the points in order,
//   from 0, each addition rounded (AddProduct).
// NormalRows<P>(design, y, first, n, a, lda, b, tasks): rows first..n-1 of
//   the normal equations of terms 0..n-1: a(j, k) = a(k, j) = sum d(j, i)
//   d(k, i) for j <= k at a[j * lda + k] and a[k * lda + j], and b(k) = sum
//   d(k, i) y(i). The rows before `first` are left as they are (a selection
//   adds one row a step). The design and y may be held in a narrower type
//   than P::Stored (velto-fit's X'X in double of its single fit).
// SolveSums<P>(sums, lds, rhs, n, a, b, order, coef): the equations whose
//   sums NormalRows formed (leading dimension lds) copied into a (n * n,
//   leading dimension n) and b, unless they are a and b themselves, and
//   solved by Solve into coef. Returns Solve's status, or kNotFinite when a
//   sum or a coefficient is infinite or not a number (beyond the stored
//   range): such a solution is no fit; coef is then unchanged (a sum) or of
//   no use (a coefficient). n below 1: kNoTerms, nothing written.
// NormalFit<P>(design, y, n, m, a, b, order, coef, tasks): NormalRows of
//   every row into a and b, then SolveSums.
// FitFigures<P>(design, y, coef, n, m, resid, tasks, squares, stride):
//   resid(i) = y(i) minus the terms one by one (each subtraction rounded),
//   and the figures of the fit: S the residual (sum of resid^2), T the sum
//   of y^2, C the compactness (sum over k of coef(k)^2 times the sum of
//   d(k, i)^2, over T) and F the F-value (m - n)(T - S) / S / n, 0 when S
//   is at most kExactFit. The terms' sums of squares are squares[k *
//   stride] when given (the diagonal of NormalRows' sums, the same running
//   sums), else formed here.
// Arrays are the caller's: design m x n (view.h), y m values, a n * n, b,
// order and coef n each, resid m. The routines keep no state and may run on
// different arrays in different threads.
#ifndef VELTO_ENGINE_FIT_H_
#define VELTO_ENGINE_FIT_H_

#include <algorithm>
#include <vector>

#include "engine/arithmetic.h"
#include "engine/simeq.h"
#include "engine/status.h"
#include "engine/view.h"

namespace velto::engine {

// A residual at or below this is an exact fit: no F-value, no further step.
// It is the interactive program's absolute rule, kept for its single
// precision; velto-fit's extended precision judges relative to the data
// (kExactFitRelative, ext_fit.h).
constexpr float kExactFit = 1.0E-18f;

// The F-value (m - n) ((T - S) / S) / n formed in W: the one formula of
// every fit's figures in every precision (where the fit is not exact).
template <class W>
W FValue(W S, W T, long long m, long long n) {
  return static_cast<W>(m - n) * ((T - S) / S) / static_cast<W>(n);
}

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

// Runs a plan's tasks in order on the calling thread.
struct InOrder {
  template <class Fn>
  void operator()(Index count, const Fn& fn) const {
    for (Index t = 0; t < count; ++t) fn(t);
  }
};

// Elements of one row of the normal equations a task sums side by side.
constexpr Index kRowSums = 4;
// Points a task of the residuals takes.
constexpr Index kFitBlock = Index{1} << 12;

namespace detail {

// acc[u] = the running sum over i of dk[i] times cols[u][i], u < U, from 0.
template <Arithmetic P, int U, class D>
void RowSums(const D* dk, const D* const* cols, Index m, typename P::Stored* acc) {
  using T = typename P::Stored;
  T s[U];
  const D* c[U];
  for (int u = 0; u < U; ++u) {
    s[u] = T(0.0f);
    c[u] = cols[u];
  }
  for (Index i = 0; i < m; ++i) {
    const T d = static_cast<T>(dk[i]);
    for (int u = 0; u < U; ++u) s[u] = P::AddProduct(s[u], d, static_cast<T>(c[u][i]));
  }
  for (int u = 0; u < U; ++u) acc[u] = s[u];
}

}  // namespace detail

template <Arithmetic P, class D, class Tasks = InOrder>
void NormalRows(Matrix<D> design, Column<D> y, Index first, Index n, Index m,
                typename P::Stored* a, Index lda, typename P::Stored* b,
                const Tasks& tasks = Tasks{}) {
  using T = typename P::Stored;
  // Row k has k + 2 sums: with terms 0..k, then with y. Task t of the plan
  // is group group_of[t] of row row_of[t].
  std::vector<Index> row_of, group_of;
  for (Index k = first; k < n; ++k)
    for (Index g = 0; g * kRowSums < k + 2; ++g) {
      row_of.push_back(k);
      group_of.push_back(g);
    }
  tasks(static_cast<Index>(row_of.size()), [&](Index t) {
    const Index k = row_of[static_cast<size_t>(t)];
    const Index from = group_of[static_cast<size_t>(t)] * kRowSums;
    const Index count = std::min<Index>(kRowSums, k + 2 - from);
    // Sum u goes to row k's element j = from + u, or to b[k] after the terms.
    auto put = [&](const T* acc) {
      for (Index u = 0; u < count; ++u) {
        const Index j = from + u;
        if (j <= k) {
          a[j * lda + k] = acc[u];
          a[k * lda + j] = acc[u];
        } else {
          b[k] = acc[u];
        }
      }
    };
    if (design.point_stride == 1 && y.stride == 1) {
      // The same running sums from the columns' starts, the count known
      // when compiled.
      const D* cols[kRowSums];
      for (Index u = 0; u < count; ++u)
        cols[u] = from + u <= k ? &design(from + u, 0) : y.data;
      T acc[kRowSums];
      switch (count) {
        case 1: detail::RowSums<P, 1>(&design(k, 0), cols, m, acc); break;
        case 2: detail::RowSums<P, 2>(&design(k, 0), cols, m, acc); break;
        case 3: detail::RowSums<P, 3>(&design(k, 0), cols, m, acc); break;
        default: detail::RowSums<P, 4>(&design(k, 0), cols, m, acc); break;
      }
      put(acc);
      return;
    }
    T acc[kRowSums];
    for (Index u = 0; u < count; ++u) acc[u] = T(0.0f);
    for (Index i = 0; i < m; ++i) {
      const T dk = static_cast<T>(design(k, i));
      for (Index u = 0; u < count; ++u) {
        const Index j = from + u;
        acc[u] = P::AddProduct(acc[u], dk, static_cast<T>(j <= k ? design(j, i) : y[i]));
      }
    }
    put(acc);
  });
}

template <Arithmetic P, class I>
Status SolveSums(const typename P::Stored* sums, Index lds, const typename P::Stored* rhs,
                 Index n, typename P::Stored* a, typename P::Stored* b, I* order,
                 typename P::Stored* coef) {
  if (n < 1) return Status::kNoTerms;
  if (sums != a)
    for (Index c = 0; c < n; ++c)
      for (Index r = 0; r < n; ++r) a[c * n + r] = sums[c * lds + r];
  if (rhs != b)
    for (Index r = 0; r < n; ++r) b[r] = rhs[r];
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

template <Arithmetic P, class I, class Tasks = InOrder>
Status NormalFit(Matrix<typename P::Stored> design, Column<typename P::Stored> y, Index n,
                 Index m, typename P::Stored* a, typename P::Stored* b, I* order,
                 typename P::Stored* coef, const Tasks& tasks = Tasks{}) {
  if (n < 1) return Status::kNoTerms;
  NormalRows<P>(design, y, 0, n, m, a, n, b, tasks);
  return SolveSums<P>(a, n, b, n, a, b, order, coef);
}

namespace detail {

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

template <Arithmetic P, class Tasks = InOrder>
Figures<typename P::Stored> FitFigures(Matrix<typename P::Stored> design,
                                       Column<typename P::Stored> y,
                                       const typename P::Stored* coef, Index n, Index m,
                                       typename P::Stored* resid, const Tasks& tasks = Tasks{},
                                       const typename P::Stored* squares = nullptr,
                                       Index squares_stride = 1) {
  using T = typename P::Stored;
  using W = typename P::Wide;
  tasks((m + kFitBlock - 1) / kFitBlock, [&](Index blk) {
    const Index start = blk * kFitBlock;
    const Index end = std::min(m, start + kFitBlock);
    if (design.point_stride != 1) {
      for (Index i = start; i < end; ++i) resid[i] = detail::Residual<P>(design, y[i], coef, n, i);
      return;
    }
    // Residual's subtractions term by term over the block's points: each
    // point's in the same order, so the same bits, in loops the compiler
    // can vectorise.
    for (Index i = start; i < end; ++i) resid[i] = y[i];
    for (Index k = 0; k < n; ++k) {
      const typename P::Wide c = P::Widen(coef[k]);
      const T* d = &design(k, 0);
      for (Index i = start; i < end; ++i)
        resid[i] = P::Round(P::Widen(resid[i]) - P::Widen(d[i]) * c);
    }
  });
  Figures<T> fig = {T(0.0f), T(0.0f), T(0.0f), T(0.0f)};
  for (Index i = 0; i < m; ++i) {
    fig.T = P::AddProduct(fig.T, y[i], y[i]);
    fig.S = P::AddProduct(fig.S, resid[i], resid[i]);
  }
  // Each term's sum of squares over the points, then its share of the
  // compactness, term by term.
  std::vector<T> own;
  if (squares == nullptr) {
    own.assign(static_cast<size_t>(n > 0 ? n : 0), T(0.0f));
    tasks(n, [&](Index k) {
      T dsum(0.0f);
      for (Index i = 0; i < m; ++i) dsum = P::AddProduct(dsum, design(k, i), design(k, i));
      own[static_cast<size_t>(k)] = dsum;
    });
    squares = own.data();
    squares_stride = 1;
  }
  T cc(0.0f);
  for (Index k = 0; k < n; ++k) {
    const W c = P::Widen(coef[k]);
    cc = P::Round(P::Widen(cc) + P::Widen(squares[k * squares_stride]) * c * c);
  }
  fig.C = P::Round(P::Widen(cc) / P::Widen(fig.T));
  if (fig.S > T(kExactFit)) {
    const W t = P::Widen(fig.T);
    const W s = P::Widen(fig.S);
    fig.F = P::Round(FValue<W>(s, t, m, n));
  }
  return fig;
}

}  // namespace velto::engine

#endif  // VELTO_ENGINE_FIT_H_
