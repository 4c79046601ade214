// SPDX-License-Identifier: MIT
// The whole program in the stream face on arbitrary standard input, with a
// small data file and a spool file in a private directory. Every run must
// end by itself, within a bounded number of reads, with the stop message,
// and leave a spool file it was given closed.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/cmdline.h"
#include "console/face.h"
#include "driver/driver.h"
#include "driver/reset.h"
#include "platform/env.h"
#include "platform/posix_env.h"

namespace {

constexpr int kMaxReads = 4000;  // console reads allowed in one run

class FuzzEnv final : public velto::Env {
 public:
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  int reads = 0;
  std::string tail;  // the last bytes written to standard output

  velto::ConsoleKind Console() override { return {}; }
  velto::LineStatus ReadInputLine(std::string* line, size_t keep) override {
    line->clear();
    if (++reads > kMaxReads) {
      std::fprintf(stderr, "more than %d console reads in one run\n", kMaxReads);
      abort();
    }
    if (pos >= size) return velto::LineStatus::kEnded;
    while (pos < size && data[pos] != '\n') {
      if (line->size() < keep) line->push_back(static_cast<char>(data[pos]));
      ++pos;
    }
    if (pos < size) ++pos;
    return velto::LineStatus::kRead;
  }
  int ReadKeyByte(int) override { return -1; }
  void WriteOut(std::string_view b) override {
    tail.append(b);
    if (tail.size() > 256) tail.erase(0, tail.size() - 256);
  }
  int OpenRead(const std::string& n, int* fd) override { return real.OpenRead(n, fd); }
  long Read(int fd, char* b, size_t n) override { return real.Read(fd, b, n); }
  void Close(int fd) override { real.Close(fd); }
  int CreateNew(const std::string& n, int* fd) override { return real.CreateNew(n, fd); }
  int Write(int fd, const char* b, size_t n) override { return real.Write(fd, b, n); }
  bool PrinterStart() override { return true; }
  bool PrinterWrite(const char*, size_t) override { return true; }
  bool PrinterFinish() override { return true; }

  velto::PosixEnv real;
};

FuzzEnv* env = nullptr;
char dir[] = "/tmp/velto-fuzz-XXXXXX";

// The private directory goes when the fuzzing ends normally; after a crash
// it stays, with the files of the run that crashed.
void RemoveDir() {
  unlink("data.dat");
  unlink("SP.OUT");
  if (chdir("/") == 0) rmdir(dir);
}

// SP.OUT ends with the closing page start and the end-of-file byte.
bool SpoolFileClosed() {
  FILE* f = std::fopen("SP.OUT", "rb");
  if (!f) return false;
  char end[4] = {};
  const bool read = std::fseek(f, -4, SEEK_END) == 0 && std::fread(end, 1, 4, f) == 4;
  std::fclose(f);
  return read && std::memcmp(end, "\f\r\n\x1a", 4) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!mkdtemp(dir) || chdir(dir) != 0) abort();
  atexit(RemoveDir);
  FILE* f = std::fopen("data.dat", "wb");
  if (!f) abort();
  std::fputs("x y z\n1 2 3\n2 4.1 5\n3 6.3 8\n4 7.9 8.5\n5 10.2 9\n6 12.1 13\n"
             "7 13.8 12\n8 16.2 17\n", f);
  std::fclose(f);
  env = new FuzzEnv();
  velto::SetEnv(env);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses the command line: none, a spool file, NUL, CON;
  // the rest is standard input.
  const char* tails[] = {"", " SP.OUT", " NUL", " CON"};
  const bool spooled = size > 0 && data[0] % 4 == 1;
  env->data = size > 0 ? data + 1 : data;
  env->size = size > 0 ? size - 1 : 0;
  env->pos = 0;
  env->reads = 0;
  env->tail.clear();
  unlink("SP.OUT");
  velto::ResetProgram();
  velto::SetCommandTail(size > 0 ? tails[data[0] % 4] : "");
  velto::ConsoleStart();
  velto::DRIVER();
  velto::ConsoleStop();
  velto::CurrentFace().Flush(velto::ScreenModel());
  static const char kStop[] = "Stop - Program terminated.\n";
  const size_t n = sizeof kStop - 1;
  if (env->tail.size() < n || env->tail.compare(env->tail.size() - n, n, kStop) != 0) {
    std::fprintf(stderr, "the run did not end with the stop message\n");
    abort();
  }
  if (spooled && !SpoolFileClosed()) {
    std::fprintf(stderr, "the spool file does not end with the closing page and byte 26\n");
    abort();
  }
  return 0;
}
