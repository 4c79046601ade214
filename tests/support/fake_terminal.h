// SPDX-License-Identifier: MIT
// A terminal for tests of the terminal faces. Keys come from a script of
// bytes with gaps, resumes and resizes in it; what the program writes is fed
// to a small emulator of a terminal (the escape sequences the faces send, a
// scroll region, autowrap), so that a test sees the screen a user would see.
// The emulator counts what a careful face never does: relying on the
// terminal's own wrap, control bytes other than CR, LF, BS, BEL and ESC, and
// sequences it does not know.
#ifndef VELTO_TESTS_SUPPORT_FAKE_TERMINAL_H_
#define VELTO_TESTS_SUPPORT_FAKE_TERMINAL_H_

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "platform/env.h"
#include "platform/posix_env.h"

namespace velto {

class FakeTerminal final : public Env {
 public:
  // A window of rows x cols; utf8: it shows UTF-8; plain: it takes no
  // control sequences (TERM=dumb); sized: its size can be told.
  explicit FakeTerminal(int rows = 25, int cols = 80, bool utf8 = true, bool plain = false,
                        bool sized = true);

  // ---- Keys ----
  void Type(std::string_view bytes);
  // Typed inside the marks of a bracketed paste.
  void Paste(std::string_view bytes);
  void Pause();   // a gap: a read with a timeout finds nothing there
  // The program is stopped here, the shell writes over the screen, and the
  // program is continued (ConsoleResumed answers true once).
  void Resume();
  // The window is resized here (ConsoleResumed answers true once).
  void Resize(int rows, int cols);
  // The window is resized now, between two of the program's writes.
  void ResizeNow(int rows, int cols);
  int timed_reads = 0;  // reads made with a timeout

  // ---- What the terminal shows ----
  std::string out;   // every byte written
  int writes = 0;    // WriteOut calls
  int bells = 0;
  int own_wraps = 0;       // printables written where the terminal wrapped
  int stray_controls = 0;  // control bytes a face must never send
  int unknown_sequences = 0;
  int restores = 0;        // ConsoleRestore calls
  int row = 0;             // the cursor, 0-based
  int col = 0;
  // Row r as UTF-8, trailing blanks kept (cols characters).
  std::string Row(int r) const;
  // Row r as UTF-8, trailing blanks dropped.
  std::string Text(int r) const;
  char32_t At(int r, int c) const { return grid_[static_cast<size_t>(r)][static_cast<size_t>(c)]; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Writes text as another program would (it meets the emulator only).
  void Garble(std::string_view text) { Feed(text); }
  // Empty when the emulator's top-left 80 columns and its first rows (25 at
  // most) and the cursor show the model exactly (cells as code page 437
  // glyphs) from the model's row top; else what differs first.
  std::string Differs(const Screen& s, int top = 0) const;

  ConsoleKind Console() override;
  LineStatus ReadInputLine(std::string* line, size_t keep) override;
  int ReadKeyByte(int timeout_ms) override;
  void ConsoleRestore() override { ++restores; }
  bool ConsoleResumed() override;
  bool ConsoleWasStopped() override { return was_stopped_; }
  bool ConsoleSize(int* rows, int* cols) override;
  void WriteOut(std::string_view bytes) override;

  int OpenRead(const std::string& name, int* fd) override { return real_.OpenRead(name, fd); }
  long Read(int fd, char* buf, size_t n) override { return real_.Read(fd, buf, n); }
  void Close(int fd) override { real_.Close(fd); }
  int CreateNew(const std::string& name, int* fd) override { return real_.CreateNew(name, fd); }
  int Write(int fd, const char* buf, size_t n) override { return real_.Write(fd, buf, n); }
  bool PrinterStart() override { return true; }
  bool PrinterWrite(const char*, size_t) override { return true; }
  bool PrinterFinish() override { return true; }

 private:
  static constexpr int kGap = -2;
  static constexpr int kResume = -3;
  static constexpr int kResize = -4;  // the next size in sizes_
  void Feed(std::string_view bytes);
  void ApplySize(int rows, int cols);
  void Print(char32_t cp);
  void LineFeed();
  void Sequence(char final, const std::string& params);

  bool utf8_;
  bool plain_;
  bool sized_;
  int rows_;
  int cols_;
  std::deque<int> keys_;
  std::deque<std::pair<int, int>> sizes_;
  bool resumed_ = false;
  bool stopped_ = false;      // the resume pending is a continue after a stop
  bool was_stopped_ = false;  // the resume told last was
  std::vector<std::vector<char32_t>> grid_;
  int top_ = 0;      // scroll region, 0-based rows
  int bottom_;
  bool wrap_pending_ = false;
  int saved_row_ = 0;
  int saved_col_ = 0;
  // escape parsing
  enum class Parse { kText, kEsc, kCsi } parse_ = Parse::kText;
  std::string params_;
  char32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  PosixEnv real_;
};

// Installs a FakeTerminal for the life of a test, resets the shared state
// and starts the console on it; puts the previous Env back at the end.
class TerminalRun {
 public:
  explicit TerminalRun(int rows = 25, int cols = 80, bool utf8 = true, bool plain = false,
                       bool sized = true);
  ~TerminalRun();
  FakeTerminal term;

 private:
  Env* previous_;
};

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_FAKE_TERMINAL_H_
