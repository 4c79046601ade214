// SPDX-License-Identifier: MIT
// The terminal side of the platform: which console this is, raw keys, and
// putting the terminal back on every way out of the program.
//
// The keys are raw (no echo, no line buffering, CR kept as CR) with ISIG on,
// so that Ctrl-C is SIGINT and Ctrl-Z is SIGTSTP, and NOFLSH, so that what
// came before such a key stays to be read and dropped here; a terminal that
// takes control sequences also has its bracketed paste on while the keys are
// raw.
//
// Nothing typed or pasted for the program reaches the shell after it: every
// way out (the end of a run, exit(), a signal that ends it, a stop) first
// reads and drops the rest of a paste that has begun and what else is
// waiting, then flushes the terminal's input, and only then gives the
// terminal back.
// What the handlers touch is written before they are installed or is a
// sig_atomic_t, and they call only async-signal-safe functions.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "platform/posix_env.h"

namespace velto {

namespace {

struct termios saved_mode;  // the terminal's mode before the program
struct termios raw_mode;
volatile sig_atomic_t raw_on = 0;     // the keys are raw now
volatile sig_atomic_t sequences = 0;  // the terminal takes control sequences
volatile sig_atomic_t resumed = 0;    // continued or resized since last asked
volatile sig_atomic_t stopped = 0;    // and the program was stopped meanwhile
volatile sig_atomic_t paste_open = 0;  // the keys read are inside a paste
std::atomic<Env::FatalSignalHook> fatal_hook{nullptr};
static_assert(std::atomic<Env::FatalSignalHook>::is_always_lock_free,
              "the hook is read from a signal handler");

const char kPasteOn[] = "\033[?2004h";
// Bracketed paste off, scroll region off (it homes the cursor, hence the
// save and restore around it), plain attributes, cursor shown.
const char kUndraw[] = "\033[?2004l\0337\033[r\0338\033[0m\033[?25h";

void WriteAll(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(1, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void SetMode(const struct termios* mode) {
  while (::tcsetattr(0, TCSANOW, mode) != 0 && errno == EINTR) {
  }
}

// Milliseconds since an arbitrary start; async-signal-safe.
long long NowMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Follows the marks of a bracketed paste (ESC [ 200 ~ begins it, ESC [ 201 ~
// ends it) through bytes fed one at a time.
class PasteMarks {
 public:
  explicit PasteMarks(bool open) : open_(open) {}
  bool open() const { return open_; }
  void Feed(unsigned char b) {
    static const char kMark[] = "\033[20";  // then '0' or '1', then '~'
    if (got_ < 4) {
      got_ = b == static_cast<unsigned char>(kMark[got_]) ? got_ + 1 : (b == 27 ? 1 : 0);
    } else if (got_ == 4) {
      which_ = b;
      got_ = b == '0' || b == '1' ? 5 : (b == 27 ? 1 : 0);
    } else {
      if (b == '~') open_ = which_ == '0';
      got_ = b == 27 ? 1 : 0;
    }
  }

 private:
  bool open_;
  int got_ = 0;  // bytes of a mark matched
  unsigned char which_ = 0;
};

// Async-signal-safe. Reads and drops what the terminal sends for the
// program: the rest of a paste up to its end mark (a paste that sends
// nothing for kPasteGapMs has lost its end mark), then whatever comes until
// nothing has come for kQuietMs (kQuietSpanMs at most); then flushes what the
// terminal's input still holds.
constexpr int kQuietMs = 100;
constexpr int kQuietSpanMs = 1000;
void DrainInput() {
  PasteMarks marks(paste_open != 0);
  const long long quiet_until = NowMs() + kQuietSpanMs;
  for (;;) {
    const bool open = marks.open();
    if (!open && NowMs() >= quiet_until) break;
    struct pollfd pfd = {0, POLLIN, 0};
    const int r = ::poll(&pfd, 1, open ? kPasteGapMs : kQuietMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || (pfd.revents & POLLIN) == 0) break;
    unsigned char buf[256];
    const ssize_t n = ::read(0, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // the end of the input, or the terminal is gone
    for (ssize_t i = 0; i < n; ++i) marks.Feed(buf[i]);
  }
  paste_open = 0;
  while (::tcflush(0, TCIFLUSH) != 0 && errno == EINTR) {
  }
}

// Async-signal-safe. fresh_line: the program did not end its own last line
// (a signal, exit() from inside a run), so the shell's prompt gets one.
void Restore(bool fresh_line) {
  if (!raw_on) return;
  const int saved_errno = errno;
  DrainInput();
  if (sequences) WriteAll(kUndraw, sizeof kUndraw - 1);
  if (fresh_line) WriteAll("\r\n", 2);
  SetMode(&saved_mode);
  raw_on = 0;
  errno = saved_errno;
}

void EnterRaw() {
  raw_on = 1;  // first, so that a signal in between restores
  SetMode(&raw_mode);
  if (sequences) WriteAll(kPasteOn, sizeof kPasteOn - 1);
}

void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(sig, &sa, nullptr);
}

// Takes sig's default action now, from inside its handler: the handler is
// put back to the default and the signal unblocked before it is raised.
void RaiseWithDefaultAction(int sig) {
  SetHandler(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

// Dies by sig with its default action (the caller's handler has run).
void DieBy(int sig) {
  RaiseWithDefaultAction(sig);
  ::_exit(128 + sig);  // a default action that does not end the process
}

void OnEnd(int sig) {
  Restore(true);
  const Env::FatalSignalHook hook = fatal_hook.load();
  if (hook != nullptr) hook();
  DieBy(sig);
}

void OnStop(int) {
  const int saved_errno = errno;
  const bool was_raw = raw_on;
  Restore(true);
  RaiseWithDefaultAction(SIGTSTP);
  // Continued: raw mode and the screen come back in the main flow
  // (ConsoleResumed), where a stop by SIGTTOU cannot cut them short.
  SetHandler(SIGTSTP, OnStop);
  if (was_raw) {
    stopped = 1;
    resumed = 1;
  }
  errno = saved_errno;
}

void OnResume(int) { resumed = 1; }

void RestoreAtExit() { Restore(true); }

// A signal that was ignored when the program started (nohup, a background
// job) stays ignored.
void CatchUnlessIgnored(int sig, void (*handler)(int)) {
  struct sigaction old;
  if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  SetHandler(sig, handler);
}

bool ContainsUtf8(const char* v) {
  for (const char* p = v; *p; ++p) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(p[0]) == 'u' && lower(p[1]) == 't' && lower(p[2]) == 'f') {
      const char* q = p + 3;
      if (*q == '-') ++q;
      if (q[0] == '8') return true;
    }
  }
  return false;
}

// A terminal that takes no control sequences: TERM unset, empty or dumb.
bool PlainTerminal() {
  const char* term = ::getenv("TERM");
  if (term == nullptr || *term == '\0') return true;
  const char dumb[] = "dumb";
  for (int i = 0; i < 5; ++i)
    if (term[i] != dumb[i]) return false;
  return true;
}

// The locale's character set: the first of LC_ALL, LC_CTYPE, LANG that is
// set decides.
bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = ::getenv(name);
    if (v != nullptr && *v != '\0') return ContainsUtf8(v);
  }
  return false;
}

}  // namespace

ConsoleKind PosixEnv::Console() {
  if (console_settled_) return console_kind_;
  console_settled_ = true;
  ConsoleKind kind;
  // A run ended by a signal keeps what its spool file was given.
  CatchUnlessIgnored(SIGINT, OnEnd);
  CatchUnlessIgnored(SIGTERM, OnEnd);
  CatchUnlessIgnored(SIGHUP, OnEnd);
  CatchUnlessIgnored(SIGQUIT, OnEnd);
  // A run whose standard output has gone (the reader of its pipe quit) goes
  // on to the end of its input: WriteOut then discards what would be shown,
  // and the printed copy is made whole.
  SetHandler(SIGPIPE, SIG_IGN);
  // Standard input a terminal and standard output not (velto | tee log): the
  // keys are raw as well, and what the screen shows goes to standard output
  // without control sequences, the answers echoed there once.
  if (::isatty(0) && ::tcgetattr(0, &saved_mode) == 0) {
    kind.raw_keys = true;
    kind.plain = PlainTerminal() || !::isatty(1);
    kind.utf8 = LocaleIsUtf8();
    raw_mode = saved_mode;
    raw_mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    raw_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw_mode.c_lflag |= ISIG | NOFLSH;
    raw_mode.c_cc[VMIN] = 1;
    raw_mode.c_cc[VTIME] = 0;
    sequences = kind.plain ? 0 : 1;
    ::atexit(RestoreAtExit);
    CatchUnlessIgnored(SIGTSTP, OnStop);
    SetHandler(SIGCONT, OnResume);
    SetHandler(SIGWINCH, OnResume);
    EnterRaw();
  }
  console_kind_ = kind;
  return kind;
}

int PosixEnv::ReadKeyByte(int timeout_ms) {
  // The resume signals are let in only inside ppoll, so that one arriving
  // just before the wait still cuts it short.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGCONT);
  sigaddset(&block, SIGWINCH);
  ::sigprocmask(SIG_BLOCK, &block, &old);
  struct timespec ts;
  ts.tv_sec = timeout_ms / 1000;
  ts.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000L;
  int result;
  for (;;) {
    if (resumed) {
      result = -2;
      break;
    }
    struct pollfd pfd = {0, POLLIN, 0};
    const int r = ::ppoll(&pfd, 1, timeout_ms < 0 ? nullptr : &ts, &old);
    if (r < 0) {
      if (errno == EINTR) continue;
      result = -1;
      break;
    }
    if (r == 0) {
      result = -2;
      break;
    }
    unsigned char byte;
    const ssize_t n = ::read(0, &byte, 1);
    if (n == 1) {
      result = byte;
      break;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    result = -1;  // the end of the input, or the terminal is gone (EIO)
    break;
  }
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  return result;
}

void PosixEnv::ConsoleRestore() { Restore(false); }

void PosixEnv::SetFatalSignalHook(FatalSignalHook hook) { fatal_hook.store(hook); }

void PosixEnv::ConsolePasteOpen(bool open) { paste_open = open ? 1 : 0; }

bool PosixEnv::ConsoleSize(int* rows, int* cols) {
  struct winsize ws = {};
  if (::ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  *rows = ws.ws_row;
  *cols = ws.ws_col;
  return true;
}

bool PosixEnv::ConsoleResumed() {
  if (!resumed) return false;
  resumed = 0;
  was_stopped_ = stopped != 0;
  stopped = 0;
  if (console_kind_.raw_keys) EnterRaw();
  return true;
}

}  // namespace velto
