// SPDX-License-Identifier: MIT
// The worker threads of a run, for the engine's loops over independent
// tasks (candidates, blocks of points, elements of a matrix).
//
// Workers w(threads): threads - 1 helper threads besides the caller (none
// for threads <= 1), started once and kept until w is destroyed. The caller
// of the engine makes one Workers for its whole run and hands it to every
// engine call, so a run starts its threads once.
// w.Run(count, task) calls task(t) once for every t in 0..count-1, on the
// calling thread and the helpers, and returns when all have returned; with
// no helpers it calls them in order. Tasks must not share what they write.
// A task that throws: the tasks not yet begun are not begun, Run waits for
// those running and then throws the first exception in the calling thread;
// the helpers stay ready for the next Run. A Run called from inside a task
// of the same Workers calls its tasks in order in that thread. Run is
// called from one thread at a time.
// WorkerThreads(threads): the number of threads that 0 stands for (the
// machine's hardware threads, at least 1), or threads itself.
#ifndef VELTO_ENGINE_PARALLEL_H_
#define VELTO_ENGINE_PARALLEL_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/view.h"

namespace velto::engine {

int WorkerThreads(int threads);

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
  std::exception_ptr failure_;  // the first exception of the current round
};

}  // namespace velto::engine

#endif  // VELTO_ENGINE_PARALLEL_H_
