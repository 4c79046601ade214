// SPDX-License-Identifier: MIT
// Memory for the selection's kept basis values: large blocks that the
// selection fills once and reads at every step. A large block is aligned
// to 2 MiB, so that a kernel that gives huge pages unasked may use them; the
// values are the same however they are stored. Trivially constructible
// element types only: the memory is not initialised.
#ifndef VELTO_ENGINE_KEPT_MEMORY_H_
#define VELTO_ENGINE_KEPT_MEMORY_H_

#include <cstddef>

namespace velto::engine {

// bytes of uninitialised memory aligned to at least 64 bytes, or nullptr
// when there is none.
void* AllocateKept(std::size_t bytes);
void FreeKept(void* p);

struct KeptDeleter {
  void operator()(void* p) const { FreeKept(p); }
};

}  // namespace velto::engine

#endif  // VELTO_ENGINE_KEPT_MEMORY_H_
