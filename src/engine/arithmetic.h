// SPDX-License-Identifier: MIT
// The arithmetic of the engine as a type: every engine routine is a template
// on a policy P that satisfies Arithmetic.
//
//   P::Stored                the type of every stored value: data, basis
//                            values, sums, coefficients, residuals;
//   P::Wide                  the type products and sums are formed in;
//   P::Widen(s) -> Wide      a stored value widened, exactly;
//   P::Round(w) -> Stored    a wide value rounded to be stored;
//   P::AddProduct(s, a, b)   s + a * b formed wide and rounded once;
//   P::Basis(x, n) -> Stored catalogue function n (1..kFunctions) at x;
//   P::Finite(s) -> bool     s is neither infinite nor NaN.
// A policy may also have P::BasisColumn(x, m, n, out, stride), the same
// values as P::Basis for m points at once, bit for bit;
// P::BasisGroup(x, m, fun, count, out, stride), the same for count
// functions at once (out[i * stride + l] is function fun[l] at x[i]); and
// P::kDoubleSums = true when Stored and Wide are double and AddProduct(s, a,
// b) is s + a * b, so that the engine's double kernels may form its sums;
// with it, P::kCatalogueInDouble = true when P::Basis(x, n) for n = 2..40
// is CatalogueFormula's expression (engine/catalogue_formula.h) in double,
// with std::sqrt, std::cbrt, std::log and std::exp, so that those
// functions' sums may come from engine/power_sums.h and shared_sums.h.
// Stored and Wide are IEEE binary types with <, >, ==, unary minus and the
// four operations; a Stored converts to Wide, and both are constructible
// from float (the engine's constants are single values, widened exactly).
//
// Single is the interactive program's arithmetic (precision.h): float stored,
// double formed, FOFX. A program that runs the engine's templates in other
// arithmetic writes its policy the same way: velto-fit's DoubleArithmetic
// (batch/double_policy.h), double stored and formed, is one.
#ifndef VELTO_ENGINE_ARITHMETIC_H_
#define VELTO_ENGINE_ARITHMETIC_H_

#include <cmath>
#include <concepts>
#include <cstddef>

#include "engine/catalogue.h"
#include "engine/precision.h"

namespace velto::engine {

template <class P>
concept Arithmetic = requires(typename P::Stored s, typename P::Wide w, int n) {
  { P::Widen(s) } -> std::same_as<typename P::Wide>;
  { P::Round(w) } -> std::same_as<typename P::Stored>;
  { P::AddProduct(s, s, s) } -> std::same_as<typename P::Stored>;
  { P::Basis(s, n) } -> std::same_as<typename P::Stored>;
  { P::Finite(s) } -> std::same_as<bool>;
};

struct Single {
  using Stored = float;
  using Wide = double;
  static double Widen(float x) { return engine::Widen(x); }
  static float Round(double x) { return engine::Round(x); }
  static float AddProduct(float s, float a, float b) { return engine::AddProduct(s, a, b); }
  static float Basis(float x, int n) { return FOFX(x, n); }
  static void BasisColumn(const float* x, std::ptrdiff_t m, int n, float* out,
                          std::ptrdiff_t stride) {
    FofxColumn(x, m, n, out, stride);
  }
  static bool Finite(float x) { return std::isfinite(x); }
};
static_assert(Arithmetic<Single>);

// |x| for any stored or wide type; a NaN stays a NaN.
template <class T>
T Magnitude(T x) {
  return x < T(0) ? -x : x;
}

}  // namespace velto::engine

#endif  // VELTO_ENGINE_ARITHMETIC_H_
