// A small set of worker threads for the engine's loops over independent
// tasks (candidates, blocks of points, elements of a matrix).
//
// Workers w(threads): threads - 1 helper threads besides the caller (none for
// threads <= 1). w.Run(count, task) calls task(t) once for every t in
// 0..count-1, on the calling thread and the helpers, and returns when all
// have returned; with no helpers it calls them in order. Tasks must not
// share what they write. Run is called from one thread at a time.
#ifndef VELTO_ENGINE_PARALLEL_H_
#define VELTO_ENGINE_PARALLEL_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/view.h"

namespace velto::engine {

class Workers {
 public:
  explicit Workers(int threads);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  int threads() const { return static_cast<int>(helpers_.size()) + 1; }
  void Run(Index count, const std::function<void(Index)>& task);

 private:
  void Help();
  void Drain();

  std::vector<std::thread> helpers_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(Index)>* task_ = nullptr;
  Index count_ = 0;
  std::atomic<Index> next_{0};
  uint64_t round_ = 0;
  int arrived_ = 0;  // helpers done with the current round
  bool stop_ = false;
};

}  // namespace velto::engine

#endif  // VELTO_ENGINE_PARALLEL_H_
