// SPDX-License-Identifier: MIT
// The statistics of a data column, as the interactive program's statistics
// table forms them and velto-fit's column table gives them in either
// precision: the smallest and largest value, and the sums of the values and
// of their squares; then the average, the sum over the points rounded to T,
// and the standard deviation with the divisor points - 1, sqrt((q - m a^2)
// / (m - 1)) formed in W from the sums and rounded to T. An estimate that
// rounding makes negative gives 0, and so does a single point.
//
// ColumnSums<T, W> s(lo, hi): the sums as running sums, each addition formed
// in W and rounded to T (T = W: no rounding), the interactive program's rule
// in single precision (T float, W double). lo and hi start as given (the
// interactive program starts them at 1.0E+30 and -1.0E+30; the default is
// the infinities); s.Add(x) for every value in order; s.Mean(m), s.StdDev(m)
// for the m values added.
// ColumnMean<T, W>(s, m), ColumnStdDev<T, W>(s, q, m): the average and the
// standard deviation from the sums s and q of m values, for any way of
// forming the sums (velto-fit's extended precision forms them exactly,
// engine/exact_sum.h, and rounds each once to quadruple precision).
#ifndef VELTO_ENGINE_COLUMN_STATS_H_
#define VELTO_ENGINE_COLUMN_STATS_H_

#include <cmath>
#include <limits>

#include "engine/quad_math.h"
#include "engine/view.h"

namespace velto::engine {

inline double SquareRoot(double x) { return std::sqrt(x); }
#ifndef VELTO_QUAD_IS_LONG_DOUBLE
inline Quad SquareRoot(Quad x) { return sqrtq(x); }
#else
inline Quad SquareRoot(Quad x) { return sqrtl(x); }
#endif

template <class T, class W = T>
T ColumnMean(T s, Index m) {
  return static_cast<T>(static_cast<W>(s) / static_cast<W>(m));
}

template <class T, class W = T>
T ColumnStdDev(T s, T q, Index m) {
  if (m < 2) return T(0.0f);
  const W n = static_cast<W>(m);
  const W a = static_cast<W>(ColumnMean<T, W>(s, m));
  const W var = (static_cast<W>(q) - n * a * a) / (n - W(1.0f));
  return var > W(0.0f) ? static_cast<T>(SquareRoot(var)) : T(0.0f);
}

template <class T, class W = T>
struct ColumnSums {
  T lo = T(std::numeric_limits<float>::infinity());
  T hi = -T(std::numeric_limits<float>::infinity());
  T s = T(0.0f);
  T q = T(0.0f);

  ColumnSums() = default;
  ColumnSums(T lo_start, T hi_start) : lo(lo_start), hi(hi_start) {}

  void Add(T x) {
    if (x < lo) lo = x;
    if (x > hi) hi = x;
    const W w = static_cast<W>(x);
    s = static_cast<T>(static_cast<W>(s) + w);
    q = static_cast<T>(static_cast<W>(q) + w * w);
  }
  T Mean(Index m) const { return ColumnMean<T, W>(s, m); }
  T StdDev(Index m) const { return ColumnStdDev<T, W>(s, q, m); }
};

}  // namespace velto::engine

#endif  // VELTO_ENGINE_COLUMN_STATS_H_
