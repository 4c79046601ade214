// SPDX-License-Identifier: MIT
#include "engine/dd_math.h"

#include "engine/cpu_features.h"

namespace velto::engine {

namespace {

#ifdef VELTO_CPU_DISPATCH
[[gnu::target("fma"), gnu::flatten]] DD LogDDFused(Quad x) {
  return dd_math_detail::LogDDWith<FusedMul>(x);
}
#endif

}  // namespace

DD LogDD(Quad x) {
#ifdef VELTO_CPU_DISPATCH
  if (CpuHas(CpuFeature::kFma)) return LogDDFused(x);
#endif
  return dd_math_detail::LogDDWith<PlainMul>(x);
}

}  // namespace velto::engine
