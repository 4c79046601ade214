// SPDX-License-Identifier: MIT
// An Env that passes everything to another one, except that file reads fail
// with EIO once a budget of bytes has been read (a disk that breaks part-way
// through a data file), and that one chosen read of a console line fails.
#ifndef VELTO_TESTS_INPUT_READ_ERROR_ENV_H_
#define VELTO_TESTS_INPUT_READ_ERROR_ENV_H_

#include <errno.h>

#include <algorithm>
#include <string>

#include "platform/env.h"
#include "support/forwarding_env.h"

namespace velto {

class ReadErrorEnv final : public ForwardingEnv {
 public:
  // budget: bytes of files read before the failures; fail_line: the
  // console line read (1 the first) that fails, 0 none.
  ReadErrorEnv(Env* base, long budget, int fail_line = 0)
      : ForwardingEnv(base), budget_(budget), fail_line_(fail_line) {}

  LineStatus ReadInputLine(std::string* line, size_t keep) override {
    if (++lines_read_ == fail_line_) {
      line->clear();
      return LineStatus::kFailed;
    }
    return ForwardingEnv::ReadInputLine(line, keep);
  }
  long Read(int fd, char* buf, size_t n) override {
    if (budget_ <= 0) return -EIO;
    const long got = ForwardingEnv::Read(fd, buf, std::min(n, static_cast<size_t>(budget_)));
    if (got > 0) budget_ -= got;
    return got;
  }

 private:
  long budget_;
  int fail_line_;
  int lines_read_ = 0;
};

}  // namespace velto

#endif  // VELTO_TESTS_INPUT_READ_ERROR_ENV_H_
