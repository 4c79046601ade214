// SPDX-License-Identifier: MIT
#include "engine/kept_memory.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace velto::engine {

namespace {
constexpr std::size_t kHuge = std::size_t{2} << 20;
}  // namespace

void* AllocateKept(std::size_t bytes) {
  if (bytes < kHuge) return std::aligned_alloc(64, (bytes + 63) / 64 * 64);
  const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
  void* p = std::aligned_alloc(kHuge, rounded);
#ifdef __linux__
  if (p != nullptr) madvise(p, rounded, MADV_HUGEPAGE);  // advice only: failure is harmless
#endif
  return p;
}

void FreeKept(void* p) { std::free(p); }

}  // namespace velto::engine
