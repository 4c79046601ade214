// A terminal for tests of the terminal face. Keys come from a script of
// bytes with gaps in it; what the program writes is fed to a small emulator
// of a terminal (the escape sequences the terminal face sends, a scroll
// region, autowrap), so that a test sees the screen a user would see.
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
  // draw: the terminal is at least 80 x 25 (rows x cols of the emulator);
  // utf8: it shows UTF-8.
  FakeTerminal(bool draw, bool utf8, int rows = 25, int cols = 80);

  // ---- Keys ----
  void Type(std::string_view bytes);
  void Pause();   // a gap: a read with a timeout finds nothing there
  // The program is stopped here, the shell writes over the screen, and the
  // program is continued (ConsoleResumed answers true once).
  void Resume();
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
  char32_t At(int r, int c) const { return grid_[r][c]; }
  // Writes text as another program would (it meets the emulator only).
  void Garble(std::string_view text) { Feed(text); }
  // Empty when the emulator's top-left 80 x 25 and cursor show the model
  // exactly (cells as code page 437 glyphs); else what differs first.
  std::string Differs(const Screen& s) const;

  ConsoleKind Console() override;
  LineStatus ReadInputLine(std::string* line, size_t keep) override;
  int ReadKeyByte(int timeout_ms) override;
  void ConsoleRestore() override { ++restores; }
  bool ConsoleResumed() override;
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
  void Feed(std::string_view bytes);
  void Print(char32_t cp);
  void LineFeed();
  void Sequence(char final, const std::string& params);

  bool draw_;
  bool utf8_;
  int rows_;
  int cols_;
  std::deque<int> keys_;
  bool resumed_ = false;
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
  explicit TerminalRun(bool draw = true, bool utf8 = true, int rows = 25, int cols = 80);
  ~TerminalRun();
  FakeTerminal term;

 private:
  Env* previous_;
};

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_FAKE_TERMINAL_H_
