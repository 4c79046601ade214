// SPDX-License-Identifier: MIT
#include "engine/dd_math.h"

#include "engine/cpu_features.h"
#include "engine/dd_lanes.h"

namespace velto::engine {

namespace {

#ifdef VELTO_CPU_DISPATCH
[[gnu::target("fma"), gnu::flatten]] DD LogDDFused(Quad x) {
  return dd_math_detail::LogDDWith<FusedMul>(x);
}
#endif

#ifdef VELTO_CPU_DISPATCH
// LogFinish<FusedMul> of four values at a time, lane by lane the same
// operations (dd_lanes.h), operator/ as DivideWith forms it.
[[gnu::target("avx,fma")]] void LogDDLanes(const Quad* x, size_t count, DD* out) {
  using namespace dd_lanes;
  using dd_math_detail::kTables;
  const __m256d zero = _mm256_setzero_pd();
  size_t p = 0;
  for (; p + 4 <= count; p += 4) {
    DD d[4], c2[4], log_c[4], kd[4];
    for (int i = 0; i < 4; ++i) {
      const dd_math_detail::LogParts parts = dd_math_detail::LogReduce(x[p + i]);
      d[i] = parts.d;
      c2[i] = DD(2.0 * (1.0 + parts.j / 128.0));
      log_c[i] = kTables.log_c[parts.j + 32];
      kd[i] = DD(static_cast<double>(parts.k));
    }
    const DD4 dv = Load4(d);
    const DD4 b = Add4(Load4(c2), dv);
    // DivideWith(d, b).
    const __m256d q1 = _mm256_div_pd(dv.hi, b.hi);
    DD4 r = Add4(dv, Neg4(Mul4(b, DD4{q1, zero})));
    const __m256d q2 = _mm256_div_pd(r.hi, b.hi);
    r = Add4(r, Neg4(Mul4(b, DD4{q2, zero})));
    const __m256d q3 = _mm256_div_pd(r.hi, b.hi);
    const __m256d sq = _mm256_add_pd(q1, q2);
    const DD4 s = Add4(DD4{sq, _mm256_sub_pd(q2, _mm256_sub_pd(sq, q1))}, DD4{q3, zero});
    const DD4 s2 = Mul4(s, s);
    DD4 sum = Broadcast4(kTables.inverse[13]);
    for (int i = 11; i >= 1; i -= 2) sum = Add4(Broadcast4(kTables.inverse[i]), Mul4(s2, sum));
    const DD4 log_f = Add4(Load4(log_c), Mul4(Mul4(Broadcast4(DD(2.0)), s), sum));
    Store4(&out[p], Add4(Mul4(Broadcast4(kTables.ln2), Load4(kd)), log_f));
  }
  for (; p < count; ++p) out[p] = LogDDFused(x[p]);
}
#endif

}  // namespace

void LogDDColumn(const Quad* x, size_t count, DD* out) {
#ifdef VELTO_CPU_DISPATCH
  if (CpuHas(CpuFeature::kAvx) && CpuHas(CpuFeature::kFma)) {
    LogDDLanes(x, count, out);
    return;
  }
#endif
  for (size_t p = 0; p < count; ++p) out[p] = LogDD(x[p]);
}

DD LogDD(Quad x) {
#ifdef VELTO_CPU_DISPATCH
  if (CpuHas(CpuFeature::kFma)) return LogDDFused(x);
#endif
  return dd_math_detail::LogDDWith<PlainMul>(x);
}

}  // namespace velto::engine
