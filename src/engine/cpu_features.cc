// SPDX-License-Identifier: MIT
#include "engine/cpu_features.h"

namespace velto::engine {

bool CpuHas(CpuFeature feature) {
#ifdef VELTO_CPU_DISPATCH
  // __builtin_cpu_init makes the answers right also when asked before the
  // program's constructors have run.
  static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
  static const bool fma = (__builtin_cpu_init(), __builtin_cpu_supports("fma"));
  switch (feature) {
    case CpuFeature::kAvx: return avx;
    case CpuFeature::kFma: return fma;
  }
#else
  (void)feature;
#endif
  return false;
}

}  // namespace velto::engine
