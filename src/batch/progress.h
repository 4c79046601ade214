// SPDX-License-Identifier: MIT
// The progress of a velto-fit run on standard error, when that is a
// terminal: one line, "velto-fit: " and what the run is doing now (the
// points read, the size of the best-subset search and its models, the
// selection step, the final fit, the plot).
//
// The messages set the line's text and may come from any thread. A thread
// of the Progress writes the line: first half a second after the run
// began, then whenever the text or the window's width changes, at most ten
// times a second, so the line shows from half a second on whatever stage
// the run is in, even a stage that sends one message only. The line is cut
// to one column less than the window's width (it never wraps). With TERM
// unset or "dumb" no control sequence is written: the line is written again
// after a CR, padded with blanks over the longer line before it. Done()
// clears the line and shows nothing until the next message; an interrupt
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) clears it before the program ends as
// the signal ends it.
#ifndef VELTO_BATCH_PROGRESS_H_
#define VELTO_BATCH_PROGRESS_H_

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace velto::batch {

class Progress {
 public:
  // enabled: false shows nothing at all (standard error is no terminal).
  explicit Progress(bool enabled);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Points(long long points);                 // "1,234,567 points read"
  void Step(int k, int n);                       // "selection step 3 of 20"
  // "best subset: 4 terms, 1,234 of 5,000 models" (total 0: no count);
  // exhaustive: "best subset: up to 3 terms, ...".
  void Search(int size, bool exhaustive, long long done, long long total);
  void Sums(long long done, long long total);    // the search's sums of products
  void Stage(const std::string& text);           // "final fit", "writing the plot"
  void Done();  // clears the line, if one is shown

  static bool StderrIsTerminal();

 private:
  void Set(std::string text);
  void Show();  // the thread's loop
  void Draw(const std::string& text, int width);
  void Clear();

  const bool enabled_;
  const bool plain_;  // TERM unset or dumb: no control sequences
  const std::chrono::steady_clock::time_point start_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::string text_;   // what the line should say; empty: no line
  std::string shown_;  // what the line says now
  int shown_width_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace velto::batch

#endif  // VELTO_BATCH_PROGRESS_H_
