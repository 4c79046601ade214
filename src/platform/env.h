// The platform layer: everything that touches the operating system (the
// console's bytes, files, the print spooler) goes through one Env. The
// program uses PosixEnv; tests install a MemoryEnv (tests/support) that
// scripts the input, captures the output and can be told to fail.
//
// Console bytes: ReadInputLine serves the stream face (one answer a line);
// ReadKeyByte serves the terminal face (raw key bytes). WriteOut writes to
// standard output as it stands.
#ifndef VELTO_PLATFORM_ENV_H_
#define VELTO_PLATFORM_ENV_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace velto {

// The three outcomes of reading a line of the console.
enum class LineStatus { kRead, kEnded, kFailed };

// How the console is driven, settled once at start.
struct ConsoleKind {
  bool raw_keys = false;     // keys one at a time without echo (a terminal)
  bool draw_screen = false;  // the 80 x 25 screen drawn on a terminal
  bool utf8 = false;         // the terminal shows UTF-8 (from the locale)
};

class Env {
 public:
  virtual ~Env() = default;

  // ---- Console ----
  virtual ConsoleKind Console() = 0;
  // Stream face: the next line of standard input without its line end (LF or
  // CR LF); at most `keep` bytes of it are kept, the rest is read and dropped.
  virtual LineStatus ReadInputLine(std::string* line, size_t keep) = 0;
  // Terminal face: the next byte typed, or -1 when the input has ended, or
  // -2 when none came within timeout_ms (timeout_ms < 0 waits for ever) or
  // when a resume cut the wait short (see ConsoleResumed).
  virtual int ReadKeyByte(int timeout_ms) = 0;
  // Terminal face: puts the terminal back in the mode it had before
  // Console(); safe to call more than once.
  virtual void ConsoleRestore() {}
  // Terminal face: true once after the program was stopped and continued (or
  // the terminal resized): the keys are raw again and the whole screen is to
  // be drawn afresh.
  virtual bool ConsoleResumed() { return false; }
  virtual void WriteOut(std::string_view bytes) = 0;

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
Env& ENV();
// Installs env (not owned) and returns the previous one; nullptr restores
// the default PosixEnv.
Env* SetEnv(Env* env);

}  // namespace velto

#endif  // VELTO_PLATFORM_ENV_H_
