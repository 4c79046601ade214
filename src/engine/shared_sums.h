// SPDX-License-Identifier: MIT
// The running sums of the catalogue's logarithms, roots and exponentials of
// up to four variables side by side, each family of functions formed at a
// point from x and the one value its functions share, in registers, never
// stored.
//
// A family, its shared value t and its functions, in the order of its sums
// (the catalogue's expressions, engine/catalogue_formula.h, in double; the
// roots are NaN below zero):
//   kLog          t = log x        20 t, 21 x t
//   kCubeRoot     t = cbrt x       23 t, 25 t t, 28 1/t, 30 1/(t t)
//   kExp          t = exp x        32 t, 33 x t, 34 t/x
//   kExpInverse   t = exp(1/x)     35 t, 36 x t, 37 t/x
//   kExpMinus     t = exp(-x)      38 t, 39 x t, 40 t/x
//   kSquareRoot   t = sqrt x       24 t, 29 1/t
//   kFourthRoot   t = sqrt x,      22 u, 26 u u u, 27 1/u, 31 1/(u u u)
//                 u = sqrt t
// The four variables lie interleaved: xq[i * kSharedLanes + v] is lane v's
// x at point i, and so are the shared values tq. SharedSums adds, for each
// lane v in the mask `lanes` (bit v) and function k of the family, the value
// p at point i (times scale[i] with weights) to sums[k * kSharedLanes + v],
// carried on from its value on entry over the points in order:
// s = s + resid[i] * p, or s = s + p * p without resid; each product and
// sum in double without fused multiply-adds, so the sums are bit for bit
// those of the loop over FofxD's values (batch/double_policy.h). tq holds
// the shared values as SharedValues forms them (kept), or is null: then
// they are formed here, a block of points at a time. Lanes outside the
// mask are left as they were and cost no logarithm, root or exponential.
// The same bits on every processor, as engine/cpu_features.h says.
#ifndef VELTO_ENGINE_SHARED_SUMS_H_
#define VELTO_ENGINE_SHARED_SUMS_H_

#include <cstddef>

namespace velto::engine {

constexpr int kSharedLanes = 4;
// The most functions of a family.
constexpr int kSharedFunctions = 4;

enum class Family { kLog, kCubeRoot, kExp, kExpInverse, kExpMinus, kSquareRoot, kFourthRoot };
constexpr int kFamilies = 7;

// The functions of family f in the order of its sums; count of them.
const int* FamilyFunctions(Family f, int* count);
// The family of catalogue function n, or -1 when it has none here.
int FamilyOf(int n);

// tq[i * kSharedLanes + v] = the family's shared value at xq[i *
// kSharedLanes + v] for the lanes in the mask, 1 for the others, i =
// 0..m-1 (the families whose shared value is cheap, the square and fourth
// roots, are never kept: nothing to form).
void SharedValues(Family f, const double* xq, std::ptrdiff_t m, unsigned lanes, double* tq);

// xq (and tq unless null) hold m * kSharedLanes values; resid and scale may
// be null; sums holds kSharedFunctions * kSharedLanes.
void SharedSums(Family f, const double* xq, const double* tq, unsigned lanes, std::ptrdiff_t m,
                const double* resid, const double* scale, double* sums);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_SHARED_SUMS_H_
