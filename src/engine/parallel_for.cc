#include "engine/parallel_for.h"

#include <thread>

#include "engine/parallel.h"

namespace velto::engine {

int ThreadCount(int threads) {
  if (threads > 0) return threads;
  const unsigned hw = std::thread::hardware_concurrency();
  return hw == 0 ? 1 : static_cast<int>(hw);
}

void ParallelFor(long long count, int threads, const std::function<void(long long)>& fn) {
  long long workers = ThreadCount(threads);
  if (workers > count) workers = count;
  if (workers <= 1) {
    for (long long i = 0; i < count; ++i) fn(i);
    return;
  }
  Workers pool(static_cast<int>(workers));
  pool.Run(static_cast<Index>(count), [&fn](Index i) { fn(static_cast<long long>(i)); });
}

}  // namespace velto::engine
