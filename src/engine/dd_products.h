// SPDX-License-Identifier: MIT
// The sums of products of many columns at once in double-double, the inner
// loop of the best search's cross products (and of any other caller that
// needs a Gram matrix to about 1E-29 of its scale).
//
// A block of `rows` points of `w` columns is given in panels of four
// columns, each panel point by point, so that a pass over the points reads
// every panel straight through: the value of column j at point r is
// hl[DdAt(rows, r, j)] + hl[DdAt(rows, r, j) + 4] (a double-double, |lo| <=
// half an ulp of hi), and ss at the same two places holds the two halves of
// hi split for an exact product (dd_detail::Split: sh + sl == hi, each with
// at most 26 significant bits). Both arrays hold DdPanels(rows, w) doubles;
// the columns past w (up to a multiple of 4) may hold anything finite.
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
// AVX runs the same IEEE operations in the same order, and the pairs are
// independent of how callers split them. Where the processor has the fused
// multiply-add and every nonzero |hi| of the block is at least
// kFusedSmallest (block.smallest, which the caller states; 0 when it does
// not know), the product's rounding error comes from one fused
// multiply-add instead of the split: both are that error exactly there
// (above 2^-485 no partial product reaches the subnormals), so the bits
// are the same; tests/engine checks the two forms against each other.
// kernel = DdKernel::kPlain keeps to the split form (for that test).
#ifndef VELTO_ENGINE_DD_PRODUCTS_H_
#define VELTO_ENGINE_DD_PRODUCTS_H_

#include <cstddef>

#include "engine/double_double.h"

namespace velto::engine {

struct DdBlock {
  size_t rows = 0;
  size_t w = 0;
  const double* hl = nullptr;  // high and low parts
  const double* ss = nullptr;  // the high parts split
  double smallest = 0.0;       // at most the smallest nonzero |hi|
};

// Where the high part of column j at point r lies (the low part 4 further).
inline size_t DdAt(size_t rows, size_t r, size_t j) { return ((j / 4) * rows + r) * 8 + j % 4; }

// The doubles of each array of a block.
inline size_t DdPanels(size_t rows, size_t w) { return (w + 3) / 4 * rows * 8; }

constexpr double kFusedSmallest = 0x1p-485;

enum class DdKernel { kAny, kPlain };

void DdCrossProducts(const DdBlock& block, size_t i0, size_t i1, DD* out, size_t out_stride,
                     DdKernel kernel = DdKernel::kAny);

// Whether the block allows the fused form (block.smallest >= kFusedSmallest).
bool DdFusedExact(const DdBlock& block);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_DD_PRODUCTS_H_
