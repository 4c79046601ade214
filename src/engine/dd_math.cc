// SPDX-License-Identifier: MIT
#include "engine/dd_math.h"

#include "engine/cpu_features.h"
#include "engine/dd_lanes.h"

namespace velto::engine {

namespace {

#ifdef VELTO_CPU_DISPATCH
// Flatten inlines the template's calls here, so that FusedMul's products are compiled with the fma
// target too.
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
  size_t p = 0;
  for (; p + 4 <= count; p += 4) {
    DD d[4], c2[4], log_c[4], kd[4];
    for (size_t i = 0; i < 4; ++i) {
      // The reduction runs value by value in scalar code; only the double-double arithmetic after
      // it goes through the lanes.
      const dd_math_detail::LogParts parts = dd_math_detail::LogReduce(x[p + i]);
      d[i] = parts.d;
      // Twice the centre c = 1 + j/128, so that b below is 2c + d; j = 32 gives c = 1.25, c2 = 2.5
      // and table index 64.
      c2[i] = DD(2.0 * (1.0 + parts.j / 128.0));
      log_c[i] = kTables.log_c[parts.j + 32];
      kd[i] = DD(static_cast<double>(parts.k));
    }
    const DD4 dv = Load4(d);
    const DD4 b = Add4(Load4(c2), dv);
    const DD4 s = Div4(dv, b);
    const DD4 s2 = Mul4(s, s);
    // ln(c + d) = ln c + 2 atanh(s) with s = d / (2c + d): Horner's rule in s^2 over the odd
    // entries 13 down to 1.
    DD4 sum = Broadcast4(kTables.inverse[13]);
    for (int i = 11; i >= 1; i -= 2) sum = Add4(Broadcast4(kTables.inverse[i]), Mul4(s2, sum));
    const DD4 log_f = Add4(Load4(log_c), Mul4(Mul4(Broadcast4(DD(2.0)), s), sum));
    Store4(&out[p], Add4(Mul4(Broadcast4(kTables.ln2), Load4(kd)), log_f));
  }
  // The last count % 4 values; of 10, the lanes take 0..7 and this loop 8 and 9.
  for (; p < count; ++p) out[p] = LogDDFused(x[p]);
}
#endif

}  // namespace

void LogDDColumn(const Quad* x, size_t count, DD* out) {
#ifdef VELTO_CPU_DISPATCH
  // The lanes need both features; with FMA alone, LogDD below still takes the fused scalar form.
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
