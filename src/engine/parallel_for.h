// Work spread over threads without changing its result.
//
// ParallelFor(count, threads, fn): calls fn(i) once for every i in
// 0..count-1, from up to `threads` threads (0: the machine's hardware
// threads; 1 or count <= 1: all in the calling thread). Each fn(i) must
// write only what belongs to i; the caller then combines the pieces in the
// order of i, so the outcome is the same for any number of threads.
// ThreadCount(threads): the number of threads that 0 or a count stands for
// (at least 1).
#ifndef VELTO_ENGINE_PARALLEL_FOR_H_
#define VELTO_ENGINE_PARALLEL_FOR_H_

#include <functional>

namespace velto::engine {

int ThreadCount(int threads);
void ParallelFor(long long count, int threads, const std::function<void(long long)>& fn);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_PARALLEL_FOR_H_
