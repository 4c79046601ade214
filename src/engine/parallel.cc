#include "engine/parallel.h"

namespace velto::engine {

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
  for (Index t = next_.fetch_add(1); t < count_; t = next_.fetch_add(1)) (*task_)(t);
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
  if (helpers_.empty() || count <= 1) {
    for (Index t = 0; t < count; ++t) task(t);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    task_ = &task;
    count_ = count;
    next_.store(0);
    arrived_ = 0;
    ++round_;
  }
  wake_.notify_all();
  Drain();
  // Every helper takes part in every round, so none can still be in this
  // one when the next begins.
  std::unique_lock<std::mutex> lock(mu_);
  done_.wait(lock, [&] { return arrived_ == static_cast<int>(helpers_.size()); });
  task_ = nullptr;
}

}  // namespace velto::engine
