// SPDX-License-Identifier: MIT
// The double-double work of the extended fit's second pass (the figures of
// each point: ext_fit.h) over one block of points, several points at a time.
// Each kernel runs, point by point, exactly the operations of
// double_double.h (operator+, operator*, operator/, Sqrt) in one fixed
// order, so that every form gives the same bits: one point at a time with
// Dekker's products (kPlain), four points in 256-bit vectors with fused
// multiply-adds (kLanes4: AVX and FMA) or eight in 512-bit vectors
// (kLanes8: AVX-512F), several groups of points side by side so that the
// long chains of double-double sums overlap.
//
// The values are held split: a column of double-doubles as two arrays of
// doubles, the high parts and the low parts. Every array a kernel reads or
// writes holds Padded(len) values; the values past len must be finite or
// anything harmless to compute on (their results are left there and mean
// nothing); len = 0 does nothing.
#ifndef VELTO_ENGINE_POINT_LANES_H_
#define VELTO_ENGINE_POINT_LANES_H_

#include <cstddef>

#include "engine/double_double.h"
#include "engine/quad.h"

namespace velto::engine::point_lanes {

enum class Kernel { kPlain, kLanes4, kLanes8 };

// Whether the processor has what the kernel needs (kPlain always; the
// others never while a PlainKernelsOnly lives), and the widest it has.
bool Available(Kernel kernel);
Kernel BestKernel();

// The length of the arrays of a block of len points: a multiple of the
// widest group of points the kernels take at once.
inline constexpr size_t kPad = 32;
inline constexpr size_t Padded(size_t len) { return (len + kPad - 1) / kPad * kPad; }

// A column of double-doubles, split.
struct Column {
  double* hi;
  double* lo;
};
struct ConstColumn {
  const double* hi;
  const double* lo;
};

// The figures of points 0..len-1 from their basis values. With d_k the
// value of term k at a point (n terms, column k at d.hi[k * stride], stride
// >= Padded(len)), y its dependent value and root the square root of its
// weight (root.hi null: unweighted):
//   fitted = sum_k coef[k] d_k (from 0, k ascending); when weighted, each
//   d_k is then replaced by d_k root (in d);
//   h      = sum_j u_j^2, u_j = sum_{k <= j} ri[j * n + k] d_k (both from 0,
//            in ascending order);
//   e      = y - fitted, times root when weighted; out = 1 - h;
//   q2     = (e / out)^2; cook = ((e e) h) / ((ns2 out) out).
// Out: h.hi and cook.hi (the doubles nearest them), q2 whole; each an array
// of Padded(len).
struct FigureInput {
  size_t n = 0;
  size_t len = 0;
  size_t stride = 0;
  Column d{nullptr, nullptr};                // in/out: n columns
  ConstColumn y{nullptr, nullptr};           // in
  ConstColumn root{nullptr, nullptr};        // in, or hi null
  const DD* coef = nullptr;                  // in: n
  const DD* ri = nullptr;                    // in: n x n, column-major, rows 0..j of column j
  DD ns2;
};
struct FigureOutput {
  double* h = nullptr;
  Column q2{nullptr, nullptr};
  double* cook = nullptr;
};
void Figures(Kernel kernel, const FigureInput& in, const FigureOutput& out);

// out = DD::FromQuad(q[p]) for each of len values, the same bits, without
// the branches on each value's rounding (which a column of data takes at
// random).
void FromQuads(const Quad* q, size_t len, Column out);

// out = IntPower(x, k) for each of len values, the products in IntPower's
// order (1 / x^|k| for k < 0).
void Powers(Kernel kernel, ConstColumn x, size_t len, int k, Column out);

// out = the catalogue's function 22..31 (the real powers: square, fourth
// and cube roots and their products and reciprocals) of each of len values
// as FofxDd (catalogue_dd.h) forms it: the same bits, for every x within
// 2^-40 <= x <= 2^40. Other values give values that mean nothing (without
// a trap), for the caller to replace.
void Roots(Kernel kernel, int function, ConstColumn x, size_t len, Column out);

}  // namespace velto::engine::point_lanes

#endif  // VELTO_ENGINE_POINT_LANES_H_
