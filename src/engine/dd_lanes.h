// SPDX-License-Identifier: MIT
// Four double-doubles at a time in 256-bit vectors, for the loops of the
// extended fit over rows or points that are independent of one another.
// Each lane runs exactly the IEEE operations of double_double.h's
// operator+, of FusedMul's product and of operator/, in the same order, so a lane's result has the bits the scalar code gives.
// Only for functions compiled for AVX and FMA ([[gnu::target("avx,fma")]],
// chosen at run time through CpuHas, cpu_features.h).
//
// Load4(p) reads the four double-doubles p[0..3] into lanes in the order
// p[0], p[2], p[1], p[3] (an unpack of two vectors of hi/lo pairs); Store4
// writes them back in the same order, so a loop that loads, computes lane
// by lane and stores needs no care; a caller that combines lanes (a sum
// kept in four partial sums) reads lane 0 as p[0], lane 1 as p[2], lane 2
// as p[1] and lane 3 as p[3] (Lanes).
#ifndef VELTO_ENGINE_DD_LANES_H_
#define VELTO_ENGINE_DD_LANES_H_

#include "engine/cpu_features.h"
#include "engine/double_double.h"

#ifdef VELTO_CPU_DISPATCH
#include <immintrin.h>

#include <array>

namespace velto::engine::dd_lanes {

#define VELTO_DD_LANES [[gnu::target("avx,fma"), gnu::always_inline]] inline

struct DD4 {
  __m256d hi;
  __m256d lo;
};

VELTO_DD_LANES DD4 Zero4() { return {_mm256_setzero_pd(), _mm256_setzero_pd()}; }

VELTO_DD_LANES DD4 Broadcast4(DD a) { return {_mm256_set1_pd(a.hi), _mm256_set1_pd(a.lo)}; }

VELTO_DD_LANES DD4 Load4(const DD* p) {
  const __m256d a = _mm256_loadu_pd(&p[0].hi);  // p0.hi p0.lo p1.hi p1.lo
  const __m256d b = _mm256_loadu_pd(&p[2].hi);  // p2.hi p2.lo p3.hi p3.lo
  return {_mm256_unpacklo_pd(a, b), _mm256_unpackhi_pd(a, b)};
}

VELTO_DD_LANES void Store4(DD* p, DD4 v) {
  _mm256_storeu_pd(&p[0].hi, _mm256_unpacklo_pd(v.hi, v.lo));
  _mm256_storeu_pd(&p[2].hi, _mm256_unpackhi_pd(v.hi, v.lo));
}

// The lanes as the double-doubles p[0], p[1], p[2], p[3] of Load4's p.
VELTO_DD_LANES std::array<DD, 4> Lanes(DD4 v) {
  alignas(32) double hi[4];
  alignas(32) double lo[4];
  _mm256_store_pd(hi, v.hi);
  _mm256_store_pd(lo, v.lo);
  return {DD(hi[0], lo[0]), DD(hi[2], lo[2]), DD(hi[1], lo[1]), DD(hi[3], lo[3])};
}

// operator+ of double_double.h, lane by lane.
VELTO_DD_LANES DD4 Add4(DD4 a, DD4 b) {
  // TwoSum(a.hi, b.hi) and TwoSum(a.lo, b.lo).
  const __m256d s = _mm256_add_pd(a.hi, b.hi);
  const __m256d sb = _mm256_sub_pd(s, a.hi);
  const __m256d se = _mm256_add_pd(_mm256_sub_pd(a.hi, _mm256_sub_pd(s, sb)), _mm256_sub_pd(b.hi, sb));
  const __m256d t = _mm256_add_pd(a.lo, b.lo);
  const __m256d tb = _mm256_sub_pd(t, a.lo);
  const __m256d te = _mm256_add_pd(_mm256_sub_pd(a.lo, _mm256_sub_pd(t, tb)), _mm256_sub_pd(b.lo, tb));
  // FastTwoSum(s, se + t), then FastTwoSum(u, ue + te).
  const __m256d w = _mm256_add_pd(se, t);
  const __m256d u = _mm256_add_pd(s, w);
  const __m256d ue = _mm256_sub_pd(w, _mm256_sub_pd(u, s));
  const __m256d x = _mm256_add_pd(ue, te);
  const __m256d hi = _mm256_add_pd(u, x);
  return {hi, _mm256_sub_pd(x, _mm256_sub_pd(hi, u))};
}

// -a exactly (both parts' signs flipped, as the scalar unary minus).
VELTO_DD_LANES DD4 Neg4(DD4 a) {
  const __m256d sign = _mm256_set1_pd(-0.0);
  return {_mm256_xor_pd(a.hi, sign), _mm256_xor_pd(a.lo, sign)};
}

// The product as FusedMul forms it: the exact product of the high parts
// by a fused multiply-add, the cross terms, one FastTwoSum.
VELTO_DD_LANES DD4 Mul4(DD4 a, DD4 b) {
  const __m256d p = _mm256_mul_pd(a.hi, b.hi);
  __m256d e = _mm256_fmsub_pd(a.hi, b.hi, p);
  e = _mm256_add_pd(e, _mm256_add_pd(_mm256_mul_pd(a.hi, b.lo), _mm256_mul_pd(a.lo, b.hi)));
  const __m256d hi = _mm256_add_pd(p, e);
  return {hi, _mm256_sub_pd(e, _mm256_sub_pd(hi, p))};
}

// operator/ of double_double.h (DivideWith), lane by lane.
VELTO_DD_LANES DD4 Div4(DD4 a, DD4 b) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d q1 = _mm256_div_pd(a.hi, b.hi);
  DD4 r = Add4(a, Neg4(Mul4(b, DD4{q1, zero})));
  const __m256d q2 = _mm256_div_pd(r.hi, b.hi);
  r = Add4(r, Neg4(Mul4(b, DD4{q2, zero})));
  const __m256d q3 = _mm256_div_pd(r.hi, b.hi);
  const __m256d s = _mm256_add_pd(q1, q2);
  return Add4(DD4{s, _mm256_sub_pd(q2, _mm256_sub_pd(s, q1))}, DD4{q3, zero});
}

#undef VELTO_DD_LANES

}  // namespace velto::engine::dd_lanes

#endif  // VELTO_CPU_DISPATCH

#endif  // VELTO_ENGINE_DD_LANES_H_
