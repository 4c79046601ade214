#include "engine/parallel_for.h"

#include <atomic>
#include <thread>
#include <vector>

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
  std::atomic<long long> next{0};
  auto work = [&]() {
    for (long long i = next++; i < count; i = next++) fn(i);
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(workers - 1));
  for (long long w = 1; w < workers; ++w) pool.emplace_back(work);
  work();
  for (std::thread& th : pool) th.join();
}

}  // namespace velto::engine
