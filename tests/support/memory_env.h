// SPDX-License-Identifier: MIT
// A scripted console for tests: standard input is a string given up front,
// standard output is captured, files go to the real file system (tests use
// temporary directories) unless told to fail, and the print spooler is a
// byte string. Install with ScriptedRun, which also puts the whole program
// back to its start (ResetProgram) and starts the console in the stream face.
#ifndef VELTO_TESTS_SUPPORT_MEMORY_ENV_H_
#define VELTO_TESTS_SUPPORT_MEMORY_ENV_H_

#include <string>

#include "platform/env.h"
#include "platform/posix_env.h"

namespace velto {

class MemoryEnv final : public Env {
 public:
  explicit MemoryEnv(std::string input = "") : input_(std::move(input)) {}

  std::string input_;      // what standard input holds
  size_t in_pos_ = 0;
  std::string out;         // what standard output received
  std::string err;         // what standard error received
  std::string printed;     // what the print spooler received
  bool printer_fails_to_start = false;
  bool printer_fails_on_write = false;
  bool file_write_fails = false;  // every Write fails with ENOSPC
  bool input_read_fails = false;  // the next ReadInputLine fails once
  int printer_starts = 0;
  int printer_finishes = 0;

  ConsoleKind Console() override { return ConsoleKind{}; }
  LineStatus ReadInputLine(std::string* line, size_t keep) override;
  int ReadKeyByte(int) override { return -1; }
  void WriteOut(std::string_view bytes) override { out.append(bytes); }
  void WriteErr(std::string_view bytes) override { err.append(bytes); }

  int OpenRead(const std::string& name, int* fd) override { return real_.OpenRead(name, fd); }
  long Read(int fd, char* buf, size_t n) override { return real_.Read(fd, buf, n); }
  void Close(int fd) override { real_.Close(fd); }
  int CreateNew(const std::string& name, int* fd) override { return real_.CreateNew(name, fd); }
  int Write(int fd, const char* buf, size_t n) override;

  bool PrinterStart() override;
  bool PrinterWrite(const char* buf, size_t n) override;
  bool PrinterFinish() override;

 private:
  PosixEnv real_;
};

// Installs a MemoryEnv for the life of a test: puts the program back to its
// start (driver/reset.h), sets the command tail, and starts the console.
// Restores the previous Env when it goes out of scope.
class ScriptedRun {
 public:
  explicit ScriptedRun(std::string input, std::string command_tail = "");
  ~ScriptedRun();
  MemoryEnv env;
  // Standard output so far (console flushed).
  const std::string& Out();
  // Ends the printed copy as the run's closing does (SPOOL back to the
  // printer, which shows its line), and gives what the print spooler
  // received.
  const std::string& Printed();

 private:
  Env* previous_;
};

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_MEMORY_ENV_H_
