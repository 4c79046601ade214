// SPDX-License-Identifier: MIT
// n linear equations in n unknowns by Gaussian elimination with complete
// pivoting (equations and unknowns exchanged).
//
// Solve<P>(a, b, x, order, n):
// a: in/destroyed, n * n elements, a(i, j) = a[(j - 1) * n + i - 1] the
//    coefficient of unknown j in equation i (leading dimension n).
// b: in/destroyed, n elements, the right-hand side.
// x: out, n elements, the solution; written only on success.
// order: work, n elements, the order of the unknowns (any integer type that
//    holds n).
// Returns kOk, solved; kNoTerms, n below 1 (nothing else changed);
// kSingular, a pivot of magnitude below kPivotTol (or NaN) was met, x
// unchanged, a, b and order partly reduced. The tolerance is absolute; a
// nearly singular system whose pivots stay above it is solved.
// SIMEQ is the single-precision solver under its own name, its status an
// IERR value.
#ifndef VELTO_ENGINE_SIMEQ_H_
#define VELTO_ENGINE_SIMEQ_H_

#include <cstdint>

#include "engine/arithmetic.h"
#include "engine/kernels.h"
#include "engine/status.h"
#include "engine/view.h"

namespace velto::engine {

// Pivots and elimination multipliers below this magnitude count as zero.
constexpr float kPivotTol = 1.0E-35f;

namespace detail {
// Written so that a NaN counts as too small.
template <class T>
bool TooSmall(T p) {
  return !(Magnitude(p) >= T(kPivotTol));
}
}  // namespace detail

template <Arithmetic P, class I>
Status Solve(typename P::Stored* a, typename P::Stored* b, typename P::Stored* x, I* order,
             Index n) {
  using T = typename P::Stored;
  using W = typename P::Wide;
  if (n < 1) return Status::kNoTerms;
  if (n == 1) {
    if (detail::TooSmall(a[0])) return Status::kSingular;
    x[0] = P::Round(P::Widen(b[0]) / P::Widen(a[0]));
    return Status::kOk;
  }
  for (Index k = 1; k <= n; ++k) order[k - 1] = static_cast<I>(k);

  // Transpose in place, so that each equation is a run of n values: from
  // here on e(r, c), element r of equation c, is a[(c - 1) * n + r - 1].
  for (Index i = 1; i < n; ++i) VSWAP(a + (i * n + i - 1), n, a + ((i - 1) * n + i), 1, n - i);
  auto e = [a, n](Index r, Index c) -> T& { return a[(c - 1) * n + r - 1]; };

  for (Index k = 1; k < n; ++k) {
    // Positions below k hold exact zeros, so one search over equations
    // k..n finds the largest remaining coefficient; ties go to the lowest
    // equation, then the lowest position.
    Index where = 0;
    VIMAX(&where, &e(1, k), 1, n * (n - k + 1));
    const Index q = (where - 1) / n + k;
    const Index r = where - (q - k) * n;
    if (detail::TooSmall(e(r, q))) return Status::kSingular;
    if (q != k) {
      const T t = b[k - 1];
      b[k - 1] = b[q - 1];
      b[q - 1] = t;
      VSWAP(&e(1, k), 1, &e(1, q), 1, n);
    }
    if (r != k) {
      const I t = order[k - 1];
      order[k - 1] = order[r - 1];
      order[r - 1] = t;
      VSWAP(&e(k, 1), n, &e(r, 1), n, n);
    }
    const W pivot = P::Widen(e(k, k));
    for (Index i = k + 1; i <= n; ++i) {
      const W t = P::Widen(e(k, i)) / pivot;
      if (Magnitude(t) >= W(kPivotTol)) {
        const T tf = P::Round(t);
        b[i - 1] = P::Round(P::Widen(b[i - 1]) - P::Widen(b[k - 1]) * P::Widen(tf));
        VAXPY<P>(-tf, &e(k + 1, k), 1, &e(k + 1, i), 1, &e(k + 1, i), 1, n - k);
      }
      e(k, i) = T(0.0f);
    }
  }
  if (detail::TooSmall(e(n, n))) return Status::kSingular;

  // Back substitution in pivot order, then each value to its unknown.
  x[n - 1] = P::Round(P::Widen(b[n - 1]) / P::Widen(e(n, n)));
  for (Index m = n - 1; m >= 1; --m) {
    T s(0.0f);
    VDOT<P>(&s, &e(m + 1, m), 1, x + m, 1, n - m);
    x[m - 1] = P::Round((P::Widen(b[m - 1]) - P::Widen(s)) / P::Widen(e(m, m)));
  }
  VCOPY(x, 1, b, 1, n);
  for (Index i = 1; i <= n; ++i) x[order[i - 1] - 1] = b[i - 1];
  return Status::kOk;
}

inline void SIMEQ(float* a, float* b, float* x, int16_t* solwk, int n, int16_t* ierr) {
  *ierr = Ierr(Solve<Single>(a, b, x, solwk, n));
}

}  // namespace velto::engine

namespace velto {
using engine::kPivotTol;
using engine::SIMEQ;
}  // namespace velto

#endif  // VELTO_ENGINE_SIMEQ_H_
