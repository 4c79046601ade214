// SPDX-License-Identifier: MIT
// Fixed-size arrays indexed from 1, as the program-wide data is numbered.
//
// Vec<T, N> holds elements 1..N; Mat<T, R, C> holds elements (r, c) with
// r = 1..R, c = 1..C, stored column after column, so that the R values of one
// column c lie together (DATTAB(j, i): the nine values of point i together).
// Indexes are checked when VELTO_CHECK_BOUNDS is set (debug and sanitizer
// builds); a bad index there stops the program with a message.
#ifndef VELTO_STATE_FIXED_ARRAY_H_
#define VELTO_STATE_FIXED_ARRAY_H_

#include <cstddef>

namespace velto {

[[noreturn]] void BoundsFailure(const char* what, long index, long limit);

#if defined(VELTO_CHECK_BOUNDS) && VELTO_CHECK_BOUNDS
#define VELTO_BOUND(i, n) \
  ((i) >= 1 && (i) <= (n) ? (void)0 : ::velto::BoundsFailure(__func__, (i), (n)))
#else
#define VELTO_BOUND(i, n) ((void)0)
#endif

template <class T, int N>
struct Vec {
  T v[N];

  T& operator()(int i) { VELTO_BOUND(i, N); return v[i - 1]; }
  const T& operator()(int i) const { VELTO_BOUND(i, N); return v[i - 1]; }
  // The storage from element i on, for the kernels that walk it with strides.
  T* at(int i) { VELTO_BOUND(i, N); return v + (i - 1); }
  T* data() { return v; }
  const T* data() const { return v; }
  static constexpr int size() { return N; }
};

template <class T, int R, int C>
struct Mat {
  T v[C][R];

  T& operator()(int r, int c) {
    VELTO_BOUND(r, R); VELTO_BOUND(c, C);
    return v[c - 1][r - 1];
  }
  const T& operator()(int r, int c) const {
    VELTO_BOUND(r, R); VELTO_BOUND(c, C);
    return v[c - 1][r - 1];
  }
  T* data() { return &v[0][0]; }
  static constexpr int rows() { return R; }
};

}  // namespace velto

#endif  // VELTO_STATE_FIXED_ARRAY_H_
