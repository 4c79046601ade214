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
// The hand-off is meant for many short runs (a selection makes several a
// step): a helper that has just finished waits for the next run by
// watching a counter for a short while (kWatch) before it sleeps, and Run
// returns once every task has returned, without waiting for helpers that
// took none, so a run of a few tasks costs microseconds, not the wake-up
// of every helper.
// WorkerThreads(threads): the number of threads that 0 stands for (the
// machine's hardware threads, at least 1), or threads itself.
#ifndef VELTO_ENGINE_PARALLEL_H_
#define VELTO_ENGINE_PARALLEL_H_

#include <atomic>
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
  // Takes and runs the tasks of the round under way until none is left.
  void Drain();
  // Marks `tasks` more tasks of a round of `count` as returned.
  void Finish(uint32_t tasks, uint32_t count);

  std::vector<std::thread> helpers_;
  // The round under way: its count of tasks in the high 32 bits, the next
  // task to take in the low 32. A thread takes task t by raising claim_
  // from (count, t) to (count, t + 1), so it never takes a task that is
  // not the current round's; between rounds every task is taken.
  std::atomic<uint64_t> claim_{0};
  std::atomic<const std::function<void(Index)>*> task_{nullptr};
  // Tasks of the round returned (or not begun after a throw); Run waits
  // for all of them.
  std::atomic<uint32_t> done_{0};
  // Raised when a round opens and at the end: what the helpers watch.
  std::atomic<uint32_t> signal_{0};
  // Helpers asleep on signal_, and whether the caller is asleep on done_.
  std::atomic<int> sleeping_{0};
  std::atomic<bool> caller_sleeping_{false};
  std::atomic<bool> stop_{false};
  std::mutex mu_;               // guards failure_
  std::exception_ptr failure_;  // the first exception of the current round
};

}  // namespace velto::engine

#endif  // VELTO_ENGINE_PARALLEL_H_
