// SPDX-License-Identifier: MIT
// Work spread over the run's worker threads without changing its result.
//
// ParallelFor(count, workers, fn): calls fn(i) once for every i in
// 0..count-1 on the threads of workers (engine/parallel.h; all in the
// calling thread when it has one thread or count <= 1). Each fn(i) must
// write only what belongs to i; the caller then combines the pieces in the
// order of i, so the outcome is the same for any number of threads. An
// exception of fn reaches the caller once the running calls have returned.
#ifndef VELTO_ENGINE_PARALLEL_FOR_H_
#define VELTO_ENGINE_PARALLEL_FOR_H_

#include <functional>

#include "engine/parallel.h"

namespace velto::engine {

void ParallelFor(long long count, Workers& workers, const std::function<void(long long)>& fn);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_PARALLEL_FOR_H_
