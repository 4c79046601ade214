// SPDX-License-Identifier: MIT
#include "engine/parallel_for.h"

namespace velto::engine {

// Forwards the loop to Workers::Run, which blocks until done, so fn can be captured by reference.
void ParallelFor(long long count, Workers& workers, const std::function<void(long long)>& fn) {
  workers.Run(static_cast<Index>(count), [&fn](Index i) { fn(static_cast<long long>(i)); });
}

}  // namespace velto::engine
