// SPDX-License-Identifier: MIT
// The run's worker threads: every task once, an exception that reaches the
// caller without a deadlock and leaves the workers usable, a loop inside a
// task that runs in that task's thread, and many short runs, some after the
// helpers have gone to sleep.
#include "engine/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/parallel_for.h"

namespace velto::engine {
namespace {

TEST(Workers, RunsEveryTaskOnceOnEveryCount) {
  for (const int threads : {1, 2, 7}) {
    SCOPED_TRACE(threads);
    Workers w(threads);
    EXPECT_EQ(w.threads(), threads);
    for (const Index count : {0, 1, 5, 1000}) {
      std::vector<std::atomic<int>> hits(static_cast<size_t>(count));
      for (int round = 0; round < 3; ++round)
        w.Run(count, [&](Index t) { hits[static_cast<size_t>(t)].fetch_add(1); });
      for (const std::atomic<int>& h : hits) EXPECT_EQ(h.load(), 3);
    }
  }
}

// Runs of a few tasks one after the other, as a selection makes them: a
// helper late for a run must not take a task of the next one, nor may a
// run end before its tasks have; pauses longer than the helpers watch
// for the next run put them to sleep, and the next run must wake them.
TEST(Workers, ManyShortRunsEachTaskOnceInItsOwnRun) {
  Workers w(7);
  std::vector<std::atomic<int>> hits(64);
  for (int round = 0; round < 20000; ++round) {
    const Index count = 2 + round % 61;
    for (Index t = 0; t < count; ++t) hits[static_cast<size_t>(t)].store(0);
    w.Run(count, [&](Index t) {
      hits[static_cast<size_t>(t)].fetch_add(1);
      if (t % 5 == 0) std::this_thread::yield();
    });
    int wrong = 0;
    for (Index t = 0; t < count; ++t) wrong += hits[static_cast<size_t>(t)].load() != 1;
    ASSERT_EQ(wrong, 0) << "round " << round;
    if (round % 2500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
}

// Workers ended at once, before their helpers may have begun to wait: no
// helper waits for ever.
TEST(Workers, EndedAtOnceTheHelpersStop) {
  for (int k = 0; k < 100; ++k) {
    Workers w(2 + k % 7);
    if (k % 2) w.Run(3, [](Index) {});
  }
}

TEST(Workers, ThrowingTaskReachesTheCallerAndTheWorkersGoOn) {
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    Workers w(threads);
    for (int round = 0; round < 20; ++round) {
      std::atomic<int> ran{0};
      // Every task throws: one exception comes out.
      EXPECT_THROW(w.Run(500,
                         [&](Index t) {
                           ran.fetch_add(1);
                           throw std::runtime_error("task " + std::to_string(t));
                         }),
                   std::runtime_error);
      EXPECT_GE(ran.load(), 1);
      if (threads == 1) {
        EXPECT_EQ(ran.load(), 1);  // none begins once one has thrown
      }
      // One task of many throws.
      EXPECT_THROW(ParallelFor(1000, w,
                               [](long long i) {
                                 if (i == 637) throw std::out_of_range("one");
                               }),
                   std::out_of_range);
      std::atomic<long long> sum{0};
      ParallelFor(100, w, [&](long long i) { sum.fetch_add(i); });
      EXPECT_EQ(sum.load(), 4950);
    }
  }
}

TEST(Workers, LoopInsideATaskRunsInItsThread) {
  Workers w(4);
  std::vector<long long> inner(50, 0);
  ParallelFor(50, w, [&](long long i) {
    long long s = 0;  // written by this task only: the inner loop runs here
    ParallelFor(i + 1, w, [&](long long j) { s += j; });
    inner[static_cast<size_t>(i)] = s;
  });
  for (long long i = 0; i < 50; ++i) EXPECT_EQ(inner[static_cast<size_t>(i)], i * (i + 1) / 2);
}

TEST(Workers, ZeroStandsForTheMachinesThreads) {
  EXPECT_GE(WorkerThreads(0), 1);
  EXPECT_EQ(WorkerThreads(3), 3);
}

}  // namespace
}  // namespace velto::engine
