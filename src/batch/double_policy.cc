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

// The values a group's functions share, for up to kChunk points at a time.
constexpr std::ptrdiff_t kChunk = 256;

struct Shared {
  bool log = false, root2 = false, root4 = false, root3 = false;
  bool exp = false, exp_inverse = false, exp_minus = false;
  double l[kChunk], r2[kChunk], r4[kChunk], r3[kChunk], e[kChunk], ei[kChunk], en[kChunk];

  explicit Shared(const int* fun, int count) {
    for (int k = 0; k < count; ++k) {
      const int n = fun[k];
      log |= n == 20 || n == 21;
      root2 |= n == 24 || n == 29;
      root4 |= n == 22 || n == 26 || n == 27 || n == 31;
      root3 |= n == 23 || n == 25 || n == 28 || n == 30;
      exp |= n >= 32 && n <= 34;
      exp_inverse |= n >= 35 && n <= 37;
      exp_minus |= n >= 38 && n <= 40;
    }
  }

  void Form(const double* x, std::ptrdiff_t len) {
    const double one = 1;
    if (log)
      for (std::ptrdiff_t i = 0; i < len; ++i) l[i] = std::log(x[i]);
    if (root2 || root4)
      for (std::ptrdiff_t i = 0; i < len; ++i) r2[i] = std::sqrt(x[i]);
    if (root4)
      for (std::ptrdiff_t i = 0; i < len; ++i) r4[i] = std::sqrt(r2[i]);
    if (root3)
      for (std::ptrdiff_t i = 0; i < len; ++i) r3[i] = std::cbrt(x[i]);
    if (exp)
      for (std::ptrdiff_t i = 0; i < len; ++i) e[i] = std::exp(x[i]);
    if (exp_inverse)
      for (std::ptrdiff_t i = 0; i < len; ++i) ei[i] = std::exp(one / x[i]);
    if (exp_minus)
      for (std::ptrdiff_t i = 0; i < len; ++i) en[i] = std::exp(-x[i]);
  }
};

// out[i * stride] = value(i) for the len points, NaN below zero for the
// roots.
template <bool kRoot, class F>
void Each(const double* x, std::ptrdiff_t len, double* out, std::ptrdiff_t stride, F value) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::ptrdiff_t i = 0; i < len; ++i)
    out[i * stride] = kRoot && x[i] < 0 ? nan : value(i);
}

// Function n of a group over len points (at most kChunk) from the shared
// values; false for the functions that take none.
bool FromShared(const Shared& s, const double* x, std::ptrdiff_t len, int n, double* out,
                std::ptrdiff_t stride) {
  const double one = 1;
  switch (n) {
    case 20: Each<false>(x, len, out, stride, [&](auto i) { return s.l[i]; }); return true;
    case 21: Each<false>(x, len, out, stride, [&](auto i) { return x[i] * s.l[i]; }); return true;
    case 22: Each<true>(x, len, out, stride, [&](auto i) { return s.r4[i]; }); return true;
    case 23: Each<true>(x, len, out, stride, [&](auto i) { return s.r3[i]; }); return true;
    case 24: Each<true>(x, len, out, stride, [&](auto i) { return s.r2[i]; }); return true;
    case 25:
      Each<true>(x, len, out, stride, [&](auto i) { return s.r3[i] * s.r3[i]; });
      return true;
    case 26:
      Each<true>(x, len, out, stride, [&](auto i) { return s.r4[i] * s.r4[i] * s.r4[i]; });
      return true;
    case 27: Each<true>(x, len, out, stride, [&](auto i) { return one / s.r4[i]; }); return true;
    case 28: Each<true>(x, len, out, stride, [&](auto i) { return one / s.r3[i]; }); return true;
    case 29: Each<true>(x, len, out, stride, [&](auto i) { return one / s.r2[i]; }); return true;
    case 30:
      Each<true>(x, len, out, stride, [&](auto i) { return one / (s.r3[i] * s.r3[i]); });
      return true;
    case 31:
      Each<true>(x, len, out, stride,
                 [&](auto i) { return one / (s.r4[i] * s.r4[i] * s.r4[i]); });
      return true;
    case 32: Each<false>(x, len, out, stride, [&](auto i) { return s.e[i]; }); return true;
    case 33: Each<false>(x, len, out, stride, [&](auto i) { return x[i] * s.e[i]; }); return true;
    case 34: Each<false>(x, len, out, stride, [&](auto i) { return s.e[i] / x[i]; }); return true;
    case 35: Each<false>(x, len, out, stride, [&](auto i) { return s.ei[i]; }); return true;
    case 36: Each<false>(x, len, out, stride, [&](auto i) { return x[i] * s.ei[i]; }); return true;
    case 37: Each<false>(x, len, out, stride, [&](auto i) { return s.ei[i] / x[i]; }); return true;
    case 38: Each<false>(x, len, out, stride, [&](auto i) { return s.en[i]; }); return true;
    case 39: Each<false>(x, len, out, stride, [&](auto i) { return x[i] * s.en[i]; }); return true;
    case 40: Each<false>(x, len, out, stride, [&](auto i) { return s.en[i] / x[i]; }); return true;
    default: return false;
  }
}

}  // namespace

void FofxDGroup(const double* x, std::ptrdiff_t m, const int* fun, int count, double* out,
                std::ptrdiff_t stride) {
  Shared shared(fun, count);
  for (std::ptrdiff_t start = 0; start < m; start += kChunk) {
    const std::ptrdiff_t len = m - start < kChunk ? m - start : kChunk;
    shared.Form(x + start, len);
    for (int k = 0; k < count; ++k) {
      double* o = out + start * stride + k;
      if (!FromShared(shared, x + start, len, fun[k], o, stride))
        FofxDColumn(x + start, len, fun[k], o, stride);
    }
  }
}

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
