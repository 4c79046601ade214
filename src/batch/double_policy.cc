// SPDX-License-Identifier: MIT
#include "batch/double_policy.h"

#include <limits>

#include "engine/catalogue_formula.h"
#include "engine/int_power.h"

namespace velto::batch {

namespace {

// x**K with K known when compiled, over the points: the same products in
// the same order as for any k.
template <int K>
void PowColumn(const double* x, std::ptrdiff_t m, double* out, std::ptrdiff_t stride) {
  for (std::ptrdiff_t i = 0; i < m; ++i) out[i * stride] = engine::IntPower(x[i], K);
}

template <int... K>
bool PowColumnOf(int k, const double* x, std::ptrdiff_t m, double* out, std::ptrdiff_t stride) {
  return ((k == K ? (PowColumn<K>(x, m, out, stride), true) : false) || ...);
}

struct DoubleMath {
  using T = double;
  static double Sqrt(double x) { return std::sqrt(x); }
  static double Cbrt(double x) { return std::cbrt(x); }
  static double Log(double x) { return std::log(x); }
  static double Exp(double x) { return std::exp(x); }
  static double Nan() { return std::numeric_limits<double>::quiet_NaN(); }
  static double Trig(double k, double x, bool sine) {
    return sine ? std::sin(k * x) : std::cos(k * x);
  }
};

}  // namespace

void FofxDColumn(const double* x, std::ptrdiff_t m, int n, double* out,
                 std::ptrdiff_t stride) {
  const int k = n >= 1 && n <= 10 ? n - 1 : n >= 11 && n <= 19 ? 10 - n : 100;
  if (PowColumnOf<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -2, -3, -4, -5, -6, -7, -8, -9>(
          k, x, m, out, stride))
    return;
  for (std::ptrdiff_t i = 0; i < m; ++i) out[i * stride] = FofxD(x[i], n);
}

double FofxD(double x, int n) { return engine::CatalogueFormula<DoubleMath>(x, n); }

}  // namespace velto::batch
