// SPDX-License-Identifier: MIT
// The arithmetic in which velto-fit's extended precision runs the
// interactive program's forward rules (--select=velto): every value a
// double, every sum and product in double, the catalogue's functions by
// the expressions of FofxQ (engine/catalogue_formula.h) in double, the
// sines and cosines of k x as the library gives them for the rounded k x. The terms it chooses
// are then fitted in quadruple precision.
#ifndef VELTO_BATCH_DOUBLE_POLICY_H_
#define VELTO_BATCH_DOUBLE_POLICY_H_

#include <cmath>
#include <cstddef>

#include "engine/arithmetic.h"

namespace velto::batch {

// Function n (1..60) of the catalogue at x in double; NaN outside 1..60.
double FofxD(double x, int n);

// out[i * stride] = FofxD(x[i], n) for i = 0..m-1, bit for bit: the integer
// powers in loops over the points that the compiler can vectorise.
void FofxDColumn(const double* x, std::ptrdiff_t m, int n, double* out,
                 std::ptrdiff_t stride);

// out[i * stride + l] = FofxD(x[i], fun[l]) for i = 0..m-1 and l =
// 0..count-1, bit for bit: a group of functions of one variable formed
// together, each logarithm, root and exponential that several of them use
// taken once a point (x log x and log x share one logarithm, the powers and
// reciprocals of a root share the root, exp(x), exp(1/x) and exp(-x) serve
// three functions each), the rest in loops over the points.
void FofxDGroup(const double* x, std::ptrdiff_t m, const int* fun, int count, double* out,
                std::ptrdiff_t stride);

struct DoubleArithmetic {
  using Stored = double;
  using Wide = double;
  static double Widen(double x) { return x; }
  static double Round(double x) { return x; }
  static double AddProduct(double s, double a, double b) { return s + a * b; }
  static double Basis(double x, int n) { return FofxD(x, n); }
  static void BasisColumn(const double* x, std::ptrdiff_t m, int n, double* out,
                          std::ptrdiff_t stride) {
    FofxDColumn(x, m, n, out, stride);
  }
  static void BasisGroup(const double* x, std::ptrdiff_t m, const int* fun, int count,
                         double* out, std::ptrdiff_t stride) {
    FofxDGroup(x, m, fun, count, out, stride);
  }
  // AddProduct is s + a * b in double: the engine's double kernels may form
  // the sums.
  static constexpr bool kDoubleSums = true;
  // Basis(x, n) for n = 2..40 is the catalogue's expression in double with
  // the C library's sqrt, cbrt, log and exp: the engine may form those
  // functions' sums with PowerSums and SharedSums.
  static constexpr bool kCatalogueInDouble = true;
  static bool Finite(double x) { return std::isfinite(x); }
};
static_assert(engine::Arithmetic<DoubleArithmetic>);

}  // namespace velto::batch

#endif  // VELTO_BATCH_DOUBLE_POLICY_H_
