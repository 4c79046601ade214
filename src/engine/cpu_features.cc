// SPDX-License-Identifier: MIT
#include "engine/cpu_features.h"

#include <atomic>

namespace velto::engine {

namespace {

std::atomic<int> plain_only{0};

}  // namespace

PlainKernelsOnly::PlainKernelsOnly() { plain_only.fetch_add(1); }
PlainKernelsOnly::~PlainKernelsOnly() { plain_only.fetch_sub(1); }

bool CpuHas(CpuFeature feature) {
  if (plain_only.load(std::memory_order_relaxed) != 0) return false;
#ifdef VELTO_CPU_DISPATCH
  // __builtin_cpu_init makes the answers right also when asked before the
  // program's constructors have run.
  static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
  static const bool fma = (__builtin_cpu_init(), __builtin_cpu_supports("fma"));
  static const bool avx512f = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f"));
  switch (feature) {
    case CpuFeature::kAvx: return avx;
    case CpuFeature::kFma: return fma;
    case CpuFeature::kAvx512f: return avx512f;
  }
#else
  (void)feature;
#endif
  return false;
}

}  // namespace velto::engine
