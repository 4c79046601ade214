#include "batch/double_policy.h"

#include <limits>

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

}  // namespace

void FofxDColumn(const double* x, std::ptrdiff_t m, int n, double* out,
                 std::ptrdiff_t stride) {
  const int k = n >= 1 && n <= 10 ? n - 1 : n >= 11 && n <= 19 ? 10 - n : 100;
  if (PowColumnOf<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -2, -3, -4, -5, -6, -7, -8, -9>(
          k, x, m, out, stride))
    return;
  for (std::ptrdiff_t i = 0; i < m; ++i) out[i * stride] = FofxD(x[i], n);
}

double FofxD(double x, int n) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (n >= 1 && n <= 10) return engine::IntPower(x, n - 1);
  if (n >= 11 && n <= 19) return engine::IntPower(x, 10 - n);
  if (n >= 22 && n <= 31 && x < 0) return nan;
  switch (n) {
    case 20:
      return std::log(x);
    case 21:
      return x * std::log(x);
    case 22:
      return std::sqrt(std::sqrt(x));
    case 23:
      return std::cbrt(x);
    case 24:
      return std::sqrt(x);
    case 25: {
      const double c = std::cbrt(x);
      return c * c;
    }
    case 26: {
      const double r = std::sqrt(std::sqrt(x));
      return r * r * r;
    }
    case 27:
      return 1.0 / std::sqrt(std::sqrt(x));
    case 28:
      return 1.0 / std::cbrt(x);
    case 29:
      return 1.0 / std::sqrt(x);
    case 30: {
      const double c = std::cbrt(x);
      return 1.0 / (c * c);
    }
    case 31: {
      const double r = std::sqrt(std::sqrt(x));
      return 1.0 / (r * r * r);
    }
    case 32:
      return std::exp(x);
    case 33:
      return x * std::exp(x);
    case 34:
      return std::exp(x) / x;
    case 35:
      return std::exp(1.0 / x);
    case 36:
      return x * std::exp(1.0 / x);
    case 37:
      return std::exp(1.0 / x) / x;
    case 38:
      return std::exp(-x);
    case 39:
      return x * std::exp(-x);
    case 40:
      return std::exp(-x) / x;
    default:
      break;
  }
  if (n >= 41 && n <= 50) return std::sin(static_cast<double>(n - 40) * x);
  if (n >= 51 && n <= 60) return std::cos(static_cast<double>(n - 50) * x);
  return nan;
}

}  // namespace velto::batch
