// SPDX-License-Identifier: MIT
#include "engine/power_sums.h"

#include "engine/cpu_features.h"

namespace velto::engine {

namespace {

// Adds powers of four interleaved variables into running sums, one vector lane per variable. A
// call passes from PowerSums to the AVX or the plain build, then through Dispatch and ByKinds,
// which turn the null pointers and the kind flags into template arguments, and ends in Sums, where
// the arithmetic is done. The choices are thus made once per call and the loop over the points
// carries no tests for them. No state is kept between calls except the caller's array, which is
// both the starting value and the result.
constexpr int L = kPowerLanes;

// Four lanes of doubles: each operation is the IEEE operation lane by lane,
// on every processor (two halves where vectors are narrower).
using V = double __attribute__((vector_size(32)));

// One of the nine exponents k + 1 for four lanes at a point: its value
// (times w with weights) added to acc, as a * value or value * value.
template <bool kScale, bool kResid>
[[gnu::always_inline]] inline void Add(V& acc, const V& value, const V& r, const V& w) {
  V p = value;
  if constexpr (kScale) p = p * w;
  // The weight is already in p, so it enters once with a residual and squared without one: value
  // 3, w 2, r 5 adds 5 * 6 = 30, or 6 * 6 = 36.
  acc = acc + (kResid ? r * p : p * p);
}

// The sums of the four lanes over the m points.
template <bool kPos, bool kLow, bool kHigh, bool kScale, bool kResid>
[[gnu::always_inline]] inline void Sums(const double* xq, std::ptrdiff_t m, const double* resid,
                                        const double* scale, double* out) {
  // All eighteen rows are loaded whatever kinds are asked, so the whole of out must be readable
  // and initialised.
  V a[kPowerExponents];
  for (int k = 0; k < kPowerExponents; ++k)
    for (int v = 0; v < L; ++v) a[k][v] = out[k * L + v];
  for (std::ptrdiff_t i = 0; i < m; ++i) {
    const double* xi = xq + i * L;
    const V x1 = {xi[0], xi[1], xi[2], xi[3]};
    // The constant stands in so that a null resid is never read; Add ignores r in that case, and w
    // likewise without scale.
    const double ri = kResid ? resid[i] : 0.0;
    const double wi = kScale ? scale[i] : 1.0;
    const V r = {ri, ri, ri, ri};
    const V w = {wi, wi, wi, wi};
    // IntPower's products: x^k for k with bits b0 < b1 < .. is
    // ((x^(2^b0)) * x^(2^b1)) * ..., the squares taken once.
    const V x2 = x1 * x1;
    const V x3 = x1 * x2;
    const V x4 = x2 * x2;
    const V x5 = x1 * x4;
    const V x6 = x2 * x4;
    // The grouping is (x1 * x2) * x4; x1 * x6 could round differently and change the last bits of
    // the sums.
    const V x7 = x3 * x4;
    const V x8 = x4 * x4;
    const V x9 = x1 * x8;
    if constexpr (kPos) {
      Add<kScale, kResid>(a[0], x1, r, w);
      Add<kScale, kResid>(a[1], x2, r, w);
      Add<kScale, kResid>(a[2], x3, r, w);
      Add<kScale, kResid>(a[3], x4, r, w);
      Add<kScale, kResid>(a[4], x5, r, w);
      Add<kScale, kResid>(a[5], x6, r, w);
      Add<kScale, kResid>(a[6], x7, r, w);
      Add<kScale, kResid>(a[7], x8, r, w);
      Add<kScale, kResid>(a[8], x9, r, w);
    }
    const V one = {1.0, 1.0, 1.0, 1.0};
    if constexpr (kLow) {
      // One division of the rounded power. Where that power is zero the quotient is an infinity,
      // which spoils the sum of its own lane only.
      Add<kScale, kResid>(a[9], one / x1, r, w);
      Add<kScale, kResid>(a[10], one / x2, r, w);
      Add<kScale, kResid>(a[11], one / x3, r, w);
      Add<kScale, kResid>(a[12], one / x4, r, w);
    }
    if constexpr (kHigh) {
      Add<kScale, kResid>(a[13], one / x5, r, w);
      Add<kScale, kResid>(a[14], one / x6, r, w);
      Add<kScale, kResid>(a[15], one / x7, r, w);
      Add<kScale, kResid>(a[16], one / x8, r, w);
      Add<kScale, kResid>(a[17], one / x9, r, w);
    }
  }
  // The row bounds must match the indices used above: k = 12 is exponent -4, the last low
  // reciprocal, and k = 13 is exponent -5.
  for (int k = 0; k < kPowerExponents; ++k)
    if (k < 9 ? kPos : k < 13 ? kLow : kHigh)
      for (int v = 0; v < L; ++v) out[k * L + v] = a[k][v];
}

template <bool kScale, bool kResid>
[[gnu::always_inline]] inline void ByKinds(const double* xq, std::ptrdiff_t m,
                                           const double* resid, const double* scale,
                                           PowerKinds kinds, double* out) {
  // Positive and high reciprocals without the low ones give 4 + 1 = 5, hence Sums<true, false,
  // true>.
  switch ((kinds.positive ? 4 : 0) | (kinds.reciprocal_low ? 2 : 0) |
          (kinds.reciprocal_high ? 1 : 0)) {
    case 1: return Sums<false, false, true, kScale, kResid>(xq, m, resid, scale, out);
    case 2: return Sums<false, true, false, kScale, kResid>(xq, m, resid, scale, out);
    case 3: return Sums<false, true, true, kScale, kResid>(xq, m, resid, scale, out);
    case 4: return Sums<true, false, false, kScale, kResid>(xq, m, resid, scale, out);
    case 5: return Sums<true, false, true, kScale, kResid>(xq, m, resid, scale, out);
    case 6: return Sums<true, true, false, kScale, kResid>(xq, m, resid, scale, out);
    case 7: return Sums<true, true, true, kScale, kResid>(xq, m, resid, scale, out);
    // No kind is asked for, so out stays as it was.
    default: return;
  }
}

[[gnu::always_inline]] inline void Dispatch(const double* xq, std::ptrdiff_t m,
                                            const double* resid, const double* scale,
                                            PowerKinds kinds, double* out) {
  if (scale) {
    if (resid) return ByKinds<true, true>(xq, m, resid, scale, kinds, out);
    return ByKinds<true, false>(xq, m, resid, scale, kinds, out);
  }
  if (resid) return ByKinds<false, true>(xq, m, resid, scale, kinds, out);
  return ByKinds<false, false>(xq, m, resid, scale, kinds, out);
}

void Plain(const double* xq, std::ptrdiff_t m, const double* resid, const double* scale,
           PowerKinds kinds, double* out) {
  Dispatch(xq, m, resid, scale, kinds, out);
}

#ifdef VELTO_CPU_DISPATCH
// The helpers are forced inline so that their body is compiled here with AVX enabled. The target
// names AVX alone, which does not bring in fused multiply-adds.
[[gnu::target("avx")]] void Avx(const double* xq, std::ptrdiff_t m, const double* resid,
                                const double* scale, PowerKinds kinds, double* out) {
  Dispatch(xq, m, resid, scale, kinds, out);
}
#endif

}  // namespace

void PowerSums(const double* xq, std::ptrdiff_t m, const double* resid, const double* scale,
               PowerKinds kinds, double* sums) {
#ifdef VELTO_CPU_DISPATCH
  // The test must come before the call, since AVX instructions fault on a processor that lacks
  // them.
  if (CpuHas(CpuFeature::kAvx)) return Avx(xq, m, resid, scale, kinds, sums);
#endif
  Plain(xq, m, resid, scale, kinds, sums);
}

}  // namespace velto::engine
