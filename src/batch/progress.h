// Progress of a long run on standard error: the points read, the step of
// the selection. Shown only when standard error is a terminal and the run
// has lasted longer than half a second; updated at most ten times a second
// on one line, which Done() clears.
#ifndef VELTO_BATCH_PROGRESS_H_
#define VELTO_BATCH_PROGRESS_H_

#include <chrono>
#include <string>

namespace velto::batch {

class Progress {
 public:
  // enabled: false shows nothing at all (standard error is no terminal).
  explicit Progress(bool enabled);
  ~Progress();

  void Points(long long points);
  void Step(int k, int n);
  void Done();  // clears the line, if one was shown

  static bool StderrIsTerminal();

 private:
  void Show(const std::string& text);

  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace velto::batch

#endif  // VELTO_BATCH_PROGRESS_H_
