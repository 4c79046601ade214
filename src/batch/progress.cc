#include "batch/progress.h"

#include <unistd.h>

#include <cstdio>

namespace velto::batch {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kQuiet = std::chrono::milliseconds(500);  // nothing before this
constexpr auto kEvery = std::chrono::milliseconds(100);  // at most this often

}  // namespace

Progress::Progress(bool enabled) : enabled_(enabled), start_(Clock::now()), last_(start_) {}

Progress::~Progress() { Done(); }

bool Progress::StderrIsTerminal() { return isatty(2) == 1; }

void Progress::Show(const std::string& text) {
  if (!enabled_) return;
  const auto now = Clock::now();
  if (now - start_ < kQuiet) return;
  if (shown_ && now - last_ < kEvery) return;
  last_ = now;
  shown_ = true;
  std::fprintf(stderr, "\rvelto-fit: %s\033[K", text.c_str());
  std::fflush(stderr);
}

void Progress::Points(long long points) { Show(std::to_string(points) + " points read"); }

void Progress::Step(int k, int n) {
  Show("selection step " + std::to_string(k) + " of " + std::to_string(n));
}

void Progress::Done() {
  if (!shown_) return;
  shown_ = false;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

}  // namespace velto::batch
