// SPDX-License-Identifier: MIT
#include "support/memory_env.h"

#include <errno.h>

#include "console/cmdline.h"
#include "console/face.h"
#include "console/printer.h"
#include "driver/reset.h"

namespace velto {

// Serves console input from a string and print output from flags and counters, and swaps this Env
// in for the length of a test. Each read moves in_pos_ past one line, until the end of the string
// gives kEnded. ScriptedRun installs its env first, then resets the program and starts the
// console, so that both run against the scripted Env.
LineStatus MemoryEnv::ReadInputLine(std::string* line, size_t keep) {
  line->clear();
  if (input_read_fails) {
    input_read_fails = false;
    return LineStatus::kFailed;
  }
  if (in_pos_ >= input_.size()) return LineStatus::kEnded;
  size_t end = input_.find('\n', in_pos_);
  const bool has_end = end != std::string::npos;
  if (!has_end) end = input_.size();
  size_t len = end - in_pos_;
  if (has_end && len > 0 && input_[end - 1] == '\r') --len;
  *line = input_.substr(in_pos_, len < keep ? len : keep);
  in_pos_ = has_end ? end + 1 : end;
  return LineStatus::kRead;
}

int MemoryEnv::Write(int fd, const char* buf, size_t n) {
  if (file_write_fails) return ENOSPC;
  return real_.Write(fd, buf, n);
}

bool MemoryEnv::PrinterStart() {
  ++printer_starts;
  return !printer_fails_to_start;
}

bool MemoryEnv::PrinterWrite(const char* buf, size_t n) {
  if (printer_fails_on_write) return false;
  printed.append(buf, n);
  return true;
}

bool MemoryEnv::PrinterFinish() {
  ++printer_finishes;
  return !printer_fails_on_write;
}

ScriptedRun::ScriptedRun(std::string input, std::string command_tail)
    : env(std::move(input)) {
  previous_ = SetEnv(&env);
  ResetProgram();
  SetCommandTail(command_tail);
  ConsoleStart();
}

// The console stays in the stream face: starting it afresh on the real
// platform would put a terminal that runs the tests into raw mode.
ScriptedRun::~ScriptedRun() {
  // Flushed while env is still installed, so pending output lands in env.out and not in the
  // previous Env.
  CurrentFace().Flush(ScreenModel());
  SetEnv(previous_);
}

const std::string& ScriptedRun::Printed() {
  int16_t status = 0;
  SPOOL("PRN ", &status);
  return env.printed;
}

const std::string& ScriptedRun::Out() {
  CurrentFace().Flush(ScreenModel());
  return env.out;
}

}  // namespace velto
