// SPDX-License-Identifier: MIT
#include "engine/kept_memory.h"

#include <cstdlib>

namespace velto::engine {

namespace {
constexpr std::size_t kHuge = std::size_t{2} << 20;
}  // namespace

void* AllocateKept(std::size_t bytes) {
  if (bytes < kHuge) return std::aligned_alloc(64, (bytes + 63) / 64 * 64);
  // No advice for transparent huge pages: where the kernel compacts memory
  // for them on request, filling a gigabyte took seconds of system time
  // more, and varied from run to run, than the page faults it saved.
  const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
  return std::aligned_alloc(kHuge, rounded);
}

void FreeKept(void* p) { std::free(p); }

}  // namespace velto::engine
