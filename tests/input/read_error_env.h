// An Env that passes everything to another one, except that file reads fail
// with EIO once a budget of bytes has been read (a disk that breaks part-way
// through a data file), and that one chosen read of a console line fails.
#ifndef VELTO_TESTS_INPUT_READ_ERROR_ENV_H_
#define VELTO_TESTS_INPUT_READ_ERROR_ENV_H_

#include <errno.h>

#include <algorithm>
#include <string>

#include "platform/env.h"

namespace velto {

class ReadErrorEnv final : public Env {
 public:
  // budget: bytes of files read before the failures; fail_line: the
  // console line read (1 the first) that fails, 0 none.
  ReadErrorEnv(Env* base, long budget, int fail_line = 0)
      : base_(base), budget_(budget), fail_line_(fail_line) {}

  ConsoleKind Console() override { return base_->Console(); }
  LineStatus ReadInputLine(std::string* line, size_t keep) override {
    if (++lines_read_ == fail_line_) {
      line->clear();
      return LineStatus::kFailed;
    }
    return base_->ReadInputLine(line, keep);
  }
  int ReadKeyByte(int timeout_ms) override { return base_->ReadKeyByte(timeout_ms); }
  void ConsoleRestore() override { base_->ConsoleRestore(); }
  bool ConsoleResumed() override { return base_->ConsoleResumed(); }
  void WriteOut(std::string_view bytes) override { base_->WriteOut(bytes); }

  int OpenRead(const std::string& name, int* fd) override { return base_->OpenRead(name, fd); }
  long Read(int fd, char* buf, size_t n) override {
    if (budget_ <= 0) return -EIO;
    const long got = base_->Read(fd, buf, std::min(n, static_cast<size_t>(budget_)));
    if (got > 0) budget_ -= got;
    return got;
  }
  void Close(int fd) override { base_->Close(fd); }
  int CreateNew(const std::string& name, int* fd) override { return base_->CreateNew(name, fd); }
  int Write(int fd, const char* buf, size_t n) override { return base_->Write(fd, buf, n); }

  bool PrinterStart() override { return base_->PrinterStart(); }
  bool PrinterWrite(const char* buf, size_t n) override { return base_->PrinterWrite(buf, n); }
  bool PrinterFinish() override { return base_->PrinterFinish(); }

 private:
  Env* base_;
  long budget_;
  int fail_line_;
  int lines_read_ = 0;
};

}  // namespace velto

#endif  // VELTO_TESTS_INPUT_READ_ERROR_ENV_H_
