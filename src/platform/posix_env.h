// SPDX-License-Identifier: MIT
// The real platform: POSIX terminal, files and the `lp` print spooler.
//
// Its parts live in three files: posix_env.cc (standard input and output,
// files), posix_terminal.cc (raw keys, terminal modes, signals) and
// posix_printer.cc (the spooler process).
#ifndef VELTO_PLATFORM_POSIX_ENV_H_
#define VELTO_PLATFORM_POSIX_ENV_H_

#include <sys/types.h>

#include "platform/env.h"

namespace velto {

// Moves fd to the lowest free descriptor above 2 (closing fd), so that no
// file or pipe the program opens takes the place of a closed standard input,
// output or error; -1 when it cannot. A descriptor above 2 is kept as it is.
int AboveStdio(int fd);

class PosixEnv final : public Env {
 public:
  PosixEnv() = default;

  ConsoleKind Console() override;
  LineStatus ReadInputLine(std::string* line, size_t keep) override;
  int ReadKeyByte(int timeout_ms) override;
  void ConsoleRestore() override;
  bool ConsoleResumed() override;
  bool ConsoleWasStopped() override { return was_stopped_; }
  bool ConsoleSize(int* rows, int* cols) override;
  void WriteOut(std::string_view bytes) override;
  void WriteErr(std::string_view bytes) override;
  void SetFatalSignalHook(FatalSignalHook hook) override;
  void ConsolePasteOpen(bool open) override;

  int OpenRead(const std::string& name, int* fd) override;
  long Read(int fd, char* buf, size_t n) override;
  void Close(int fd) override;
  int CreateNew(const std::string& name, int* fd) override;
  int Write(int fd, const char* buf, size_t n) override;

  bool PrinterStart() override;
  bool PrinterWrite(const char* buf, size_t n) override;
  bool PrinterFinish() override;

 private:
  // Standard input, read in blocks for the stream face.
  char inbuf_[65536];
  size_t inpos_ = 0;
  size_t inlen_ = 0;
  bool ineof_ = false;
  // Standard output is gone (closed, or the reader of its pipe quit): what
  // would be shown is discarded.
  bool out_gone_ = false;

  // The console, settled by the first Console() call.
  bool was_stopped_ = false;  // the resume told last came after a stop
  bool console_settled_ = false;
  ConsoleKind console_kind_;

  // The spooler process and the pipe to it.
  pid_t lp_pid_ = -1;
  int lp_fd_ = -1;
};

}  // namespace velto

#endif  // VELTO_PLATFORM_POSIX_ENV_H_
