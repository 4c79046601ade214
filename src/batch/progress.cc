// SPDX-License-Identifier: MIT
#include "batch/progress.h"

#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "codegen/math_text.h"

namespace velto::batch {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kQuiet = std::chrono::milliseconds(500);  // nothing before this
constexpr auto kEvery = std::chrono::milliseconds(100);  // at most this often
constexpr const char kPrefix[] = "velto-fit: ";

// What a signal handler needs to clear the line: whether a line is shown,
// its length, and whether control sequences may be written.
std::atomic<int> line_length{0};
std::atomic<bool> line_plain{false};
// An interrupt and a line being written exclude each other: the writer sets
// drawing and then looks at interrupted, the handler sets interrupted and
// then waits while drawing, so a line is never written after the handler
// has cleared it.
std::atomic<bool> interrupted{false};
std::atomic<bool> drawing{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction saved_actions[sizeof kSignals / sizeof kSignals[0]];

void WriteAll(const char* s, size_t n) {
  while (n > 0) {
    const ssize_t w = write(2, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

// The line cleared with write(2) only, as a signal handler may.
void ClearFromHandler() {
  const int n = line_length.exchange(0);
  if (n <= 0) return;
  if (!line_plain.load()) {
    WriteAll("\r\033[K", 4);
    return;
  }
  static const char blanks[] = "                                                                ";
  constexpr int kBlanks = sizeof blanks - 1;
  WriteAll("\r", 1);
  for (int left = n; left > 0; left -= kBlanks)
    WriteAll(blanks, static_cast<size_t>(std::min(left, kBlanks)));
  WriteAll("\r", 1);
}

void OnSignal(int sig) {
  interrupted.store(true);
  for (int i = 0; i < 200 && drawing.load(); ++i) {
    const timespec ms{0, 1000000};
    nanosleep(&ms, nullptr);
  }
  ClearFromHandler();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

int WindowWidth() {
  winsize ws{};
  if (ioctl(2, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

bool PlainTerminal() {
  const char* term = std::getenv("TERM");
  return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
}

}  // namespace

Progress::Progress(bool enabled)
    : enabled_(enabled), plain_(PlainTerminal()), start_(Clock::now()) {
  if (!enabled_) return;
  line_plain.store(plain_);
  struct sigaction sa {};
  sa.sa_handler = &OnSignal;
  sigemptyset(&sa.sa_mask);
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    sigaction(kSignals[i], &sa, &saved_actions[i]);
  thread_ = std::thread([this] { Show(); });
}

Progress::~Progress() {
  if (!enabled_) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  Done();
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    sigaction(kSignals[i], &saved_actions[i], nullptr);
}

bool Progress::StderrIsTerminal() { return isatty(2) == 1; }

void Progress::Set(std::string text) {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mu_);
  text_ = std::move(text);
}

void Progress::Points(long long points) { Set(codegen::Grouped(points) + " points read"); }

void Progress::Step(int k, int n) {
  Set("selection step " + std::to_string(k) + " of " + std::to_string(n));
}

void Progress::Search(int size, bool exhaustive, long long done, long long total) {
  std::string text = std::string("best subset: ") + (exhaustive ? "up to " : "") +
                     std::to_string(size) + (size == 1 && !exhaustive ? " term" : " terms");
  if (total > 0)
    text += ", " + codegen::Grouped(done) + " of " + codegen::Grouped(total) + " models";
  Set(text);
}

void Progress::Sums(long long done, long long total) {
  Set("best subset: sums of products, " + codegen::Grouped(done) + " of " +
      codegen::Grouped(total) + " points");
}

void Progress::Stage(const std::string& text) { Set(text); }

void Progress::Show() try {
  // The interrupts are taken by the other threads, never in the middle of
  // this thread's writing.
  sigset_t block;
  sigemptyset(&block);
  for (const int sig : kSignals) sigaddset(&block, sig);
  pthread_sigmask(SIG_BLOCK, &block, nullptr);
  std::unique_lock<std::mutex> lock(mu_);
  wake_.wait_until(lock, start_ + kQuiet, [this] { return stop_; });
  while (!stop_) {
    if (!text_.empty()) {
      const int width = WindowWidth();
      if (text_ != shown_ || width != shown_width_) Draw(text_, width);
    }
    wake_.wait_for(lock, kEvery, [this] { return stop_; });
  }
} catch (...) {
  // The line is only a help: without memory for it, the run goes on
  // without it.
}

void Progress::Draw(const std::string& text, int width) {
  std::string line = kPrefix + text;
  // One column is left free: a line as wide as the window wraps on some
  // terminals.
  const size_t room = width > 1 ? static_cast<size_t>(width - 1) : 1;
  if (line.size() > room) line.resize(room);
  std::string out = "\r" + line;
  // Plain: blanks over the rest of a longer line before, within the window.
  const size_t before = std::min(static_cast<size_t>(line_length.load()), room);
  if (plain_) {
    if (line.size() < before) out.append(before - line.size(), ' ');
  } else {
    out += "\033[K";
  }
  drawing.store(true);
  if (!interrupted.load()) {
    line_length.store(static_cast<int>(plain_ ? std::max(before, line.size()) : line.size()));
    WriteAll(out.data(), out.size());
  }
  drawing.store(false);
  shown_ = text;
  shown_width_ = width;
}

void Progress::Clear() {
  drawing.store(true);
  if (!interrupted.load()) ClearFromHandler();
  drawing.store(false);
  shown_.clear();
  shown_width_ = 0;
}

void Progress::Done() {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mu_);
  text_.clear();
  Clear();
}

}  // namespace velto::batch
