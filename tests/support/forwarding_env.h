// SPDX-License-Identifier: MIT
// An Env that passes every call to another one. Test doubles derive from it
// and override only the calls they change or watch.
#ifndef VELTO_TESTS_SUPPORT_FORWARDING_ENV_H_
#define VELTO_TESTS_SUPPORT_FORWARDING_ENV_H_

#include <string>
#include <string_view>

#include "platform/env.h"

namespace velto {

// Holds one borrowed Env pointer and hands each call to it with the same arguments, giving back
// its result unchanged. It keeps no other state, so order rules and failures are those of the
// wrapped Env. A derived double that still wants the real effect calls the ForwardingEnv method
// from its override.
class ForwardingEnv : public Env {
 public:
  explicit ForwardingEnv(Env* base) : base_(base) {}

  ConsoleKind Console() override { return base_->Console(); }
  LineStatus ReadInputLine(std::string* line, size_t keep) override {
    return base_->ReadInputLine(line, keep);
  }
  int ReadKeyByte(int timeout_ms) override { return base_->ReadKeyByte(timeout_ms); }
  void ConsoleRestore() override { base_->ConsoleRestore(); }
  bool ConsoleResumed() override { return base_->ConsoleResumed(); }
  bool ConsoleWasStopped() override { return base_->ConsoleWasStopped(); }
  // Env has a default for this call, since FakeTerminal does without an override. Dropping such a
  // forwarder would still compile, but the call would then stop at Env's default and not reach
  // base_.
  void ConsolePasteOpen(bool open) override { base_->ConsolePasteOpen(open); }
  bool ConsoleSize(int* rows, int* cols) override { return base_->ConsoleSize(rows, cols); }
  void WriteOut(std::string_view bytes) override { base_->WriteOut(bytes); }
  void WriteErr(std::string_view bytes) override { base_->WriteErr(bytes); }
  void SetFatalSignalHook(FatalSignalHook hook) override { base_->SetFatalSignalHook(hook); }

  int OpenRead(const std::string& name, int* fd) override { return base_->OpenRead(name, fd); }
  long Read(int fd, char* buf, size_t n) override { return base_->Read(fd, buf, n); }
  void Close(int fd) override { base_->Close(fd); }
  int CreateNew(const std::string& name, int* fd) override { return base_->CreateNew(name, fd); }
  int Write(int fd, const char* buf, size_t n) override { return base_->Write(fd, buf, n); }

  bool PrinterStart() override { return base_->PrinterStart(); }
  bool PrinterWrite(const char* buf, size_t n) override { return base_->PrinterWrite(buf, n); }
  bool PrinterFinish() override { return base_->PrinterFinish(); }

 private:
  // Not owned: nothing here deletes it, so it must outlive this object. It is used without a null
  // check.
  Env* base_;
};

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_FORWARDING_ENV_H_
