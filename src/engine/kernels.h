// SPDX-License-Identifier: MIT
// Vector kernels over stored vectors with strides, for the solver.
//
// Every vector argument points at its first element; element i (i = 1..n)
// of x with stride incx lies (i - 1) * incx places after it, so x spans
// 1 + (n - 1) * incx elements. Strides are 0 or positive. Elements are
// handled in increasing i. n = 0 does nothing at all and stores no result.
// Products and sums are formed in P::Wide and rounded when stored.
//
// VCOPY:  y(i) = x(i). With incx = 0 every y(i) gets x(1).
// VDOT:   *result = sum of x(i) * y(i), accumulated from 0 in P::Wide and
//         rounded once (P: Single unless named).
// VIMAX:  *result = (m - 1) * incx + 1, the storage position of the first
//         element of largest magnitude: a later element replaces the
//         maximum only when its magnitude is strictly greater (a NaN never
//         does; a NaN first stays). Nothing is stored when n is 0. The
//         result's type must hold the position (the interactive program's
//         16-bit one: (n - 1) * incx + 1 <= 32767).
// VAXPY:  z(i) = a * x(i) + y(i), each rounded once; z may be y.
// VSWAP:  exchanges x(i) and y(i).
// The interactive program calls them on its single values, the solver
// (simeq.h) in every arithmetic.
#ifndef VELTO_ENGINE_KERNELS_H_
#define VELTO_ENGINE_KERNELS_H_

#include <cstdint>

#include "engine/arithmetic.h"
#include "engine/view.h"

namespace velto::engine {

template <class T>
void VCOPY(const T* x, Index incx, T* y, Index incy, Index n) {
  for (Index i = 0; i < n; ++i) y[i * incy] = x[i * incx];
}

template <Arithmetic P = Single>
void VDOT(typename P::Stored* result, const typename P::Stored* x, Index incx,
          const typename P::Stored* y, Index incy, Index n) {
  if (n <= 0) return;
  typename P::Wide s(0.0f);
  for (Index i = 0; i < n; ++i) s += P::Widen(x[i * incx]) * P::Widen(y[i * incy]);
  *result = P::Round(s);
}

template <class I, class T>
void VIMAX(I* result, const T* x, Index incx, Index n) {
  if (n <= 0) return;
  Index m = 0;
  T big = Magnitude(x[0]);
  for (Index i = 1; i < n; ++i) {
    const T v = Magnitude(x[i * incx]);
    if (v > big) {
      big = v;
      m = i;
    }
  }
  *result = static_cast<I>(m * incx + 1);
}

template <Arithmetic P = Single>
void VAXPY(typename P::Stored a, const typename P::Stored* x, Index incx,
           const typename P::Stored* y, Index incy, typename P::Stored* z, Index incz, Index n) {
  const typename P::Wide wa = P::Widen(a);
  for (Index i = 0; i < n; ++i)
    z[i * incz] = P::Round(wa * P::Widen(x[i * incx]) + P::Widen(y[i * incy]));
}

template <class T>
void VSWAP(T* x, Index incx, T* y, Index incy, Index n) {
  for (Index i = 0; i < n; ++i) {
    const T t = x[i * incx];
    x[i * incx] = y[i * incy];
    y[i * incy] = t;
  }
}

}  // namespace velto::engine

namespace velto {
using engine::VAXPY;
using engine::VCOPY;
using engine::VDOT;
using engine::VIMAX;
using engine::VSWAP;
}  // namespace velto

#endif  // VELTO_ENGINE_KERNELS_H_
