// SPDX-License-Identifier: MIT
// The three figures a listing of data against fit closes with, as the
// interactive program's listing forms them and velto-fit's agreement gives
// them in either precision: the mean absolute error, the signed error of
// largest magnitude (the first of equal ones) and the relative error
// 100 sqrt(sum e^2 / sum y^2). Every running sum adds in W and rounds to T
// after each addition (T = W: no rounding); the average and the relative
// error are formed in W from the rounded sums and rounded once.
//
// AgreementSums<T, W> s; s.Add(y, e) for every point in order, e the error
// fit - y as the listing shows it; then s.Average(m), s.largest,
// s.Relative().
#ifndef VELTO_ENGINE_AGREEMENT_H_
#define VELTO_ENGINE_AGREEMENT_H_

#include <cmath>

#include "engine/view.h"

namespace velto::engine {

template <class T, class W = T>
struct AgreementSums {
  T sum_abs = T(0.0f);
  T sum_data = T(0.0f);
  T sum_err = T(0.0f);
  T largest = T(0.0f);

  void Add(T y, T e) {
    if (std::fabs(e) > std::fabs(largest)) largest = e;
    sum_abs = static_cast<T>(static_cast<W>(sum_abs) + std::fabs(static_cast<W>(e)));
    sum_data = static_cast<T>(static_cast<W>(sum_data) + static_cast<W>(y) * static_cast<W>(y));
    sum_err = static_cast<T>(static_cast<W>(sum_err) + static_cast<W>(e) * static_cast<W>(e));
  }
  T Average(Index m) const { return static_cast<T>(static_cast<W>(sum_abs) / static_cast<W>(m)); }
  T Relative() const {
    const W ratio = static_cast<W>(sum_err) / static_cast<W>(sum_data);
    return static_cast<T>(W(100.0f) * std::sqrt(ratio));
  }
};

}  // namespace velto::engine

#endif  // VELTO_ENGINE_AGREEMENT_H_
