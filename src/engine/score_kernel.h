// SPDX-License-Identifier: MIT
// The scoring kernel of the single-precision selection: for G groups of
// kLanes kept basis values a point (rows[u][i * kLanes + l]), the running
// sums s[u * kLanes + l] = Round(Widen(s) + Widen(resid[i]) * Widen(v)) over
// the points in order, each sum rounded to float after every addition as
// AddProduct does, from zero. The same bits on every processor: a build for
// processors with AVX runs the same IEEE operations, twice as wide, when
// the processor has it (no fused multiply-add), chosen as
// engine/cpu_features.h says.
//
// ScoreDoubleRows is the same for double values: s = s + resid[i] * v in
// double, each sum carried on from the value it holds on entry, so that a
// caller may run it over the points a block at a time.
#ifndef VELTO_ENGINE_SCORE_KERNEL_H_
#define VELTO_ENGINE_SCORE_KERNEL_H_

#include <cstddef>

namespace velto::engine {

// groups is 1..5; sums holds groups * 8 floats.
void ScoreFloatRows(const float* const* rows, int groups, std::ptrdiff_t m, const float* resid,
                    float* sums);

// groups is 1..5; sums holds groups * 8 doubles, the running sums on entry
// and on return.
void ScoreDoubleRows(const double* const* rows, int groups, std::ptrdiff_t m,
                     const double* resid, double* sums);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_SCORE_KERNEL_H_
