// SPDX-License-Identifier: MIT
#include "engine/parallel.h"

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
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void Workers::Drain() {
  const InTask in(this);
  for (Index t = next_.fetch_add(1); t < count_; t = next_.fetch_add(1)) {
    try {
      (*task_)(t);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mu_);
      if (!failure_) failure_ = std::current_exception();
      next_.store(count_);  // no further task begins
    }
  }
}

void Workers::Help() {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mu_);
      wake_.wait(lock, [&] { return stop_ || round_ != seen; });
      if (stop_) return;
      seen = round_;
    }
    Drain();
    bool last = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      last = ++arrived_ == static_cast<int>(helpers_.size());
    }
    if (last) done_.notify_one();
  }
}

void Workers::Run(Index count, const std::function<void(Index)>& task) {
  if (helpers_.empty() || count <= 1 || running_in == this) {
    for (Index t = 0; t < count; ++t) task(t);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    task_ = &task;
    count_ = count;
    next_.store(0);
    arrived_ = 0;
    failure_ = nullptr;
    ++round_;
  }
  wake_.notify_all();
  Drain();
  // Every helper takes part in every round, so none can still be in this
  // one when the next begins.
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(mu_);
    done_.wait(lock, [&] { return arrived_ == static_cast<int>(helpers_.size()); });
    task_ = nullptr;
    failure = failure_;
    failure_ = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace velto::engine
