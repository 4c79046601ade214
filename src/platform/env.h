// SPDX-License-Identifier: MIT
// The platform layer: everything that touches the operating system (the
// console's bytes, files, the print spooler) goes through one Env. The
// program uses PosixEnv; tests install a MemoryEnv (tests/support) that
// scripts the input, captures the output and can be told to fail.
//
// Console bytes: ReadInputLine serves a pipe or a file (one answer a line);
// ReadKeyByte serves a terminal (raw key bytes). WriteOut writes to standard
// output as it stands. Which face of the console meets the user is the
// console's choice (console/face.h), from Console() and ConsoleSize().
#ifndef VELTO_PLATFORM_ENV_H_
#define VELTO_PLATFORM_ENV_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace velto {

// A bracketed paste that sends nothing for this long has lost its end mark.
constexpr int kPasteGapMs = 5000;

// The three outcomes of reading a line of the console.
enum class LineStatus { kRead, kEnded, kFailed };

// How the console is driven, settled once at start.
struct ConsoleKind {
  // Standard input is a terminal: keys one at a time without echo.
  bool raw_keys = false;
  // Standard output takes no control sequences (TERM unset, empty or
  // "dumb", or standard output is no terminal): only characters, the bell,
  // backspace and line ends go to it.
  bool plain = false;
  bool utf8 = false;  // the terminal shows UTF-8 (from the locale)
};

class Env {
 public:
  virtual ~Env() = default;

  // ---- Console ----
  virtual ConsoleKind Console() = 0;
  // Stream face: the next line of standard input without its line end (LF or
  // CR LF); at most `keep` bytes of it are kept, the rest is read and dropped.
  virtual LineStatus ReadInputLine(std::string* line, size_t keep) = 0;
  // Terminal: the next byte typed, or -1 when the input has ended (the
  // terminal hung up), or -2 when none came within timeout_ms (timeout_ms < 0
  // waits for ever) or when a resume cut the wait short (see ConsoleResumed).
  virtual int ReadKeyByte(int timeout_ms) = 0;
  // Terminal: puts it back in the mode it had before Console(); safe to call
  // more than once. First the rest of a paste that has begun (see
  // ConsolePasteOpen) and every other byte waiting are read and dropped, so
  // that none reaches the program that reads the terminal next (the shell).
  // Every other way out (exit(), a signal that ends the program, a stop)
  // does the same.
  virtual void ConsoleRestore() {}
  // Terminal: the keys read from now on are inside a bracketed paste (open),
  // or not; told by the key decoder as it meets the paste's marks.
  virtual void ConsolePasteOpen(bool open) { (void)open; }
  // Terminal: true once after the program was stopped and continued, or the
  // window was resized: the keys are raw again and the console lays out its
  // screen afresh for the window's size.
  virtual bool ConsoleResumed() { return false; }
  // Terminal: the resume ConsoleResumed told last was a continue after the
  // program was stopped (Ctrl-Z and fg), when the shell has written over the
  // terminal; false after a resize alone.
  virtual bool ConsoleWasStopped() { return false; }
  // Terminal: the window's size now; false when it cannot be told.
  virtual bool ConsoleSize(int* rows, int* cols) {
    (void)rows;
    (void)cols;
    return false;
  }
  virtual void WriteOut(std::string_view bytes) = 0;
  // Writes to standard error as it stands; async-signal-safe (the fatal
  // signal hook uses it).
  virtual void WriteErr(std::string_view bytes) { (void)bytes; }
  // A signal that ends the program (interrupt, termination, hang-up, quit)
  // runs hook from its handler once the terminal is put back, before the
  // program dies; hook must be async-signal-safe. nullptr: none. The printed
  // copy sets it, to keep what its spool file was given.
  using FatalSignalHook = void (*)();
  virtual void SetFatalSignalHook(FatalSignalHook hook) { (void)hook; }

  // ---- Files (descriptors are small non-negative ints) ----
  // Opens an existing regular file (or FIFO) for reading. 0 or an errno value.
  virtual int OpenRead(const std::string& name, int* fd) = 0;
  // Bytes read (0 at the end), or -errno.
  virtual long Read(int fd, char* buf, size_t n) = 0;
  virtual void Close(int fd) = 0;
  // Creates a new file for writing, never through an existing name or a
  // link. 0 or an errno value (EEXIST when the name exists).
  virtual int CreateNew(const std::string& name, int* fd) = 0;
  // Writes all n bytes; 0 or an errno value.
  virtual int Write(int fd, const char* buf, size_t n) = 0;

  // ---- Print spooler ----
  // Starts the spooler for one printed copy; false when it cannot be started.
  virtual bool PrinterStart() = 0;
  // Sends bytes; false when the spooler has failed (a broken pipe).
  virtual bool PrinterWrite(const char* buf, size_t n) = 0;
  // Ends the copy and waits for the spooler; false when it failed.
  virtual bool PrinterFinish() = 0;
};

// The Env in use; PosixEnv unless a test installed another.
Env& CurrentEnv();
// Installs env (not owned) and returns the previous one; nullptr restores
// the default PosixEnv.
Env* SetEnv(Env* env);

}  // namespace velto

#endif  // VELTO_PLATFORM_ENV_H_
