// SPDX-License-Identifier: MIT
// The sums of products of many columns at once in double-double, the inner
// loop of the best search's cross products (and of any other caller that
// needs a Gram matrix to about 1E-29 of its scale).
//
// A block of `rows` points of `w` columns is given row by row: the value of
// column j at point r is hi[r * stride + j] + lo[r * stride + j] (a
// double-double, |lo| <= half an ulp of hi), and sh, sl hold the two
// halves of hi split for an exact product (dd_detail::Split: sh + sl == hi,
// each with at most 26 significant bits). stride is a multiple of 4 and
// at least w; the padding may hold anything finite.
//
// DdCrossProducts(block, i0, i1, out, out_stride): for every i in [i0, i1)
// and j <= i, out[i * out_stride + j] = the sum over r = 0, 1, ... of
// value(i, r) * value(j, r), each pair's sum taken point by point in that
// order: the product of the high parts exactly (Dekker's product), its
// rounding error and the two cross products hi*lo + lo*hi added to a
// running error term in double, the high part added to a running sum with
// its error caught exactly (Knuth's sum); lo*lo is left out. With |values|
// <= 1 the error of each sum is below 4 * rows * 2^-106 * (sum of
// |value(i, r) * value(j, r)|) + rows * 2^-1074 (tests/engine checks it
// against quadruple sums), so the products and sums of the values must not
// underflow to matter: the callers scale each column to at most 1.
// The result is the same bits on every processor: the twin compiled for
// AVX runs the same IEEE operations in the same order (no fused
// multiply-add), and the pairs are independent of how callers split them.
#ifndef VELTO_ENGINE_DD_PRODUCTS_H_
#define VELTO_ENGINE_DD_PRODUCTS_H_

#include <cstddef>

#include "engine/double_double.h"

namespace velto::engine {

struct DdBlock {
  size_t rows = 0;
  size_t w = 0;
  size_t stride = 0;
  const double* hi = nullptr;
  const double* lo = nullptr;
  const double* sh = nullptr;
  const double* sl = nullptr;
};

void DdCrossProducts(const DdBlock& block, size_t i0, size_t i1, DD* out, size_t out_stride);

// The stride for w columns: w rounded up to a multiple of 4.
inline size_t DdStride(size_t w) { return (w + 3) / 4 * 4; }

}  // namespace velto::engine

#endif  // VELTO_ENGINE_DD_PRODUCTS_H_
