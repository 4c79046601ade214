// SPDX-License-Identifier: MIT
// The pieces of the extended fit (ext_fit.h) that the fit of a table held in
// memory and the fit of rows that stream past (ext_stream.h) share, so that
// both give the same bits.
//
// The points are cut into blocks of kQrBlock from the first point. Each
// block gives a Node: the triangle R of the QR of its rows of [design | y]
// and the moments of y (the weight, the mean and the sum of squares about
// the mean, weighted). FitBlock forms one. Nodes are merged pairwise
// (MergeNodes), the first block's on the left, in one fixed tree: level by
// level, neighbours (0,1), (2,3), ... paired and an odd last node carried
// up unmerged. A binary-counter stack (NodeStack) builds the same tree as
// the blocks arrive, holding at most one node per level. FitFromNode gives
// the fit from the tree's root: the aliased terms left out (their columns
// removed from R and the rest triangularised again), the coefficients, R^-1
// and every figure of ext_fit.h except those that need each point again.
#ifndef VELTO_ENGINE_EXT_FIT_BLOCKS_H_
#define VELTO_ENGINE_EXT_FIT_BLOCKS_H_

#include <cstddef>
#include <vector>

#include "engine/double_double.h"
#include "engine/ext_fit.h"
#include "engine/formula.h"
#include "engine/quad.h"

namespace velto::engine::ext_fit_detail {

// Neither an infinity nor NaN.
inline bool Finite(Quad v) { return v == v && v - v == 0; }

// Points per block: a fixed size, so that the blocks, and with them every
// rounding, do not depend on the number of threads or on how rows arrive.
inline constexpr long long kQrBlock = 512;

// An upper triangle of order c, column-major with leading dimension c.
struct Triangle {
  int c = 0;
  std::vector<Quad> a;  // a[j * c + i], row i, column j
};

// The weighted moments of y: weight = sum w (the points, unweighted),
// mean = sum w (y - shift) / weight, m2 = sum w (y - shift - mean)^2, shift
// the first point's y (so that the mean is of the size of the spread, and
// the merges lose nothing to a large mean).
struct Moments {
  Quad weight = 0;
  Quad mean = 0;
  Quad m2 = 0;
};

struct Node {
  Triangle r;
  Moments y;
};

// What one block gives besides its node: sum (w y^2), added over the blocks
// in their order for T, and whether every value was finite (the node is
// then left empty).
struct BlockPart {
  Node node;
  Quad sum_y2 = 0;
  bool finite = true;
};

// The data of a block: x[k] the column of term k (nullptr for the
// constant), y the dependent values, root the square roots of the weights
// (nullptr unweighted), each indexed by the point. kept, when not empty,
// holds for each term nullptr or where to keep, by the point, the
// double-double that KeptValue gives beside the basis value (a later pass
// over the points then reads it instead of forming it again).
struct BlockColumns {
  std::vector<const Quad*> x;
  const Quad* y = nullptr;
  const Quad* root = nullptr;
  std::vector<DD*> kept;
};

// The Householder steps of one block's QR in double-double, a the r x c
// block column-major (ld = r rows, uc = c columns), R left in its upper
// triangle: in vectors where the processor has AVX and FMA, else (or when
// plain) one row at a time; both forms give the same bits.
void EliminateDD(DD* a, size_t ld, size_t uc, bool plain = false);

// The basis value of a term at x (the values every pass of the fit uses).
Quad TermValue(const FormulaTerm& term, Quad x);

// The catalogue's integer powers (functions 1..19) at x as FofxDd
// (catalogue_dd.h) forms them, the same bits, where 2^-40 <= |x| < 2^40,
// found from x's exponent instead of FofxDd's quadruple comparisons: true
// then, with the value in *value; otherwise (another function, or x
// outside that range) false, storing nothing.
bool PowerValueDd(int function, Quad x, DD* value);

// Whether a term's values are worth keeping as double-doubles for a later
// pass: the logarithms (functions 20 and 21) and the exponentials (32..40).
bool Keepable(const FormulaTerm& term);

// For a Keepable term: TermValue(term, x), the same bits, and in *kept the
// double-double the later pass needs, formed by the same work: the
// exponential's double-double value, or for the logarithms log x as a
// double-double (LogDD), the later pass forming x log x from it.
Quad KeptValue(const FormulaTerm& term, Quad x, DD* kept);

// The part of points first..first+rows-1; shift as in Moments.
BlockPart FitBlock(const std::vector<FormulaTerm>& terms, const BlockColumns& cols, Quad shift,
                   long long first, long long rows);

Node MergeNodes(const Node& left, const Node& right);

// The merge tree of the blocks in order: Push each block's node; Root
// merges what is left (from the right) and gives the whole tree's node.
class NodeStack {
 public:
  void Push(Node node);
  Node Root();
  bool empty() const { return nodes_.empty(); }

 private:
  std::vector<Node> nodes_;
  std::vector<int> levels_;
};

// Whether every term's function is 0..60 and every power -20..20, and
// whether one of them is the constant.
bool TermsValid(const std::vector<FormulaTerm>& terms);
bool HasConstant(const std::vector<FormulaTerm>& terms);

// The fit of m points from the root of their merge tree, T (total) and
// sum ln w (log_weights). Sets every field of ExtFit except the figures of
// each point (press, r2_predicted, max_leverage, max_cook and their
// points, left as has_point_figures = false says). When not null, rinv_q
// gets R^-1 of the terms kept in quadruple precision and column_squares
// each kept term's sum of squares over the points.
// REQUIRES: m > terms.size(), root.r of order terms.size() + 1.
ExtFit FitFromNode(const std::vector<FormulaTerm>& terms, long long m, bool weighted,
                   const Node& root, Quad total, Quad log_weights, std::vector<Quad>* rinv_q,
                   std::vector<Quad>* column_squares);

}  // namespace velto::engine::ext_fit_detail

#endif  // VELTO_ENGINE_EXT_FIT_BLOCKS_H_
