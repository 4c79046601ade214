// SPDX-License-Identifier: MIT
#include "engine/parallel.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>

namespace velto::engine {

namespace {

// The Workers whose task this thread is running, if any.
thread_local const Workers* running_in = nullptr;

// Marks the thread as running a task of w for its lifetime.
class InTask {
 public:
  explicit InTask(const Workers* w) : saved_(running_in) { running_in = w; }
  ~InTask() { running_in = saved_; }
  InTask(const InTask&) = delete;
  InTask& operator=(const InTask&) = delete;

 private:
  const Workers* saved_;
};

// How long a thread watches a counter before it sleeps: long enough to
// bridge the short serial stretches between the runs of a step, short
// enough that idle helpers soon stop taking processor time.
constexpr auto kWatch = std::chrono::microseconds(100);

// Sleeps while *word holds `expected` (or until woken; a spurious return is
// possible, so callers test again).
void SleepWhile(std::atomic<uint32_t>* word, uint32_t expected) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr,
          nullptr, 0);
}

void Wake(std::atomic<uint32_t>* word, int threads) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, threads, nullptr,
          nullptr, 0);
}

// Watches *word for up to kWatch while it holds `expected`: false when it
// still does.
bool WatchFor(const std::atomic<uint32_t>& word, uint32_t expected, bool equal) {
  const auto until = std::chrono::steady_clock::now() + kWatch;
  for (;;) {
    for (int k = 0; k < 64; ++k) {
      if ((word.load(std::memory_order_acquire) == expected) == equal) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (std::chrono::steady_clock::now() >= until) return false;
  }
}

constexpr uint64_t Claim(uint32_t count, uint32_t next) {
  return uint64_t{count} << 32 | next;
}
// Tasks a round may hold: the rest of a larger run goes in further rounds.
constexpr Index kRoundTasks = Index{1} << 31;

}  // namespace

int WorkerThreads(int threads) {
  if (threads > 0) return threads;
  const unsigned hw = std::thread::hardware_concurrency();
  return hw == 0 ? 1 : static_cast<int>(hw);
}

Workers::Workers(int threads) {
  for (int t = 1; t < threads; ++t) helpers_.emplace_back([this] { Help(); });
}

Workers::~Workers() {
  stop_.store(true, std::memory_order_seq_cst);
  signal_.fetch_add(1, std::memory_order_seq_cst);
  Wake(&signal_, INT_MAX);
  for (std::thread& t : helpers_) t.join();
}

void Workers::Finish(uint32_t tasks, uint32_t count) {
  if (done_.fetch_add(tasks, std::memory_order_seq_cst) + tasks == count &&
      caller_sleeping_.load(std::memory_order_seq_cst))
    Wake(&done_, 1);
}

void Workers::Drain() {
  const InTask in(this);
  uint64_t c = claim_.load(std::memory_order_acquire);
  for (;;) {
    const uint32_t count = static_cast<uint32_t>(c >> 32);
    const uint32_t t = static_cast<uint32_t>(c);
    if (t >= count) return;
    if (!claim_.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel,
                                      std::memory_order_acquire))
      continue;
    // Task t of this round is taken: the round, its task among them, stays
    // until it returns.
    uint32_t finished = 1;
    try {
      (*task_.load(std::memory_order_acquire))(static_cast<Index>(t));
    } catch (...) {
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (!failure_) failure_ = std::current_exception();
      }
      // No further task begins: those not taken count as returned.
      uint64_t now = claim_.load(std::memory_order_acquire);
      while (static_cast<uint32_t>(now) < count &&
             !claim_.compare_exchange_weak(now, Claim(count, count), std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
      }
      if (static_cast<uint32_t>(now) < count) finished += count - static_cast<uint32_t>(now);
    }
    Finish(finished, count);
    c = claim_.load(std::memory_order_acquire);
  }
}

void Workers::Help() {
  // A helper that starts late may read signal_ after the last raise: it
  // looks for tasks and for the stop before it waits for the next raise.
  uint32_t seen = signal_.load(std::memory_order_seq_cst);
  for (;;) {
    if (stop_.load(std::memory_order_seq_cst)) return;
    Drain();
    if (!WatchFor(signal_, seen, false)) {
      sleeping_.fetch_add(1, std::memory_order_seq_cst);
      while (signal_.load(std::memory_order_seq_cst) == seen &&
             !stop_.load(std::memory_order_seq_cst))
        SleepWhile(&signal_, seen);
      sleeping_.fetch_sub(1, std::memory_order_relaxed);
    }
    seen = signal_.load(std::memory_order_seq_cst);
  }
}

void Workers::Run(Index count, const std::function<void(Index)>& task) {
  if (helpers_.empty() || count <= 1 || running_in == this) {
    for (Index t = 0; t < count; ++t) task(t);
    return;
  }
  if (count > kRoundTasks) {
    for (Index from = 0; from < count; from += kRoundTasks)
      Run(std::min(kRoundTasks, count - from), [&task, from](Index t) { task(from + t); });
    return;
  }
  const uint32_t n = static_cast<uint32_t>(count);
  // Between rounds every task is taken, so nothing reads these until the
  // round opens.
  task_.store(&task, std::memory_order_relaxed);
  done_.store(0, std::memory_order_relaxed);
  failure_ = nullptr;
  claim_.store(Claim(n, 0), std::memory_order_release);
  signal_.fetch_add(1, std::memory_order_seq_cst);
  if (sleeping_.load(std::memory_order_seq_cst) > 0) Wake(&signal_, INT_MAX);
  Drain();
  if (!WatchFor(done_, n, true)) {
    caller_sleeping_.store(true, std::memory_order_seq_cst);
    for (uint32_t d = done_.load(std::memory_order_seq_cst); d != n;
         d = done_.load(std::memory_order_seq_cst))
      SleepWhile(&done_, d);
    caller_sleeping_.store(false, std::memory_order_relaxed);
  }
  std::exception_ptr failure;
  {
    std::lock_guard<std::mutex> lock(mu_);
    failure = failure_;
    failure_ = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace velto::engine
