// SPDX-License-Identifier: MIT
// Fuzz target for the data file's line reader: any bytes, delivered in reads
// of varying sizes. Every line handed out must match the reader's rules
// worked out on the whole text, each line must scan without harm, and the
// reading must end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "input/scanum.h"
#include "input/txfile.h"
#include "platform/env.h"
#include "support/txfile_model.h"

namespace {

// A file system of one file, read in pieces of the sizes the input asks.
class OneFileEnv final : public velto::Env {
 public:
  OneFileEnv(const uint8_t* data, size_t size, uint8_t piece, bool fail)
      : data_(data), size_(size), piece_(piece), fail_(fail) {}

  velto::ConsoleKind Console() override { return {}; }
  velto::LineStatus ReadInputLine(std::string*, size_t) override {
    return velto::LineStatus::kEnded;
  }
  int ReadKeyByte(int) override { return -1; }
  void WriteOut(std::string_view) override {}
  int OpenRead(const std::string&, int* fd) override {
    *fd = 7;
    return 0;
  }
  long Read(int, char* buf, size_t n) override {
    if (pos_ == size_) return fail_ ? -5 : 0;
    size_t m = 1 + (piece_ * 37u + pos_) % 1500;
    if (m > n) m = n;
    if (m > size_ - pos_) m = size_ - pos_;
    std::memcpy(buf, data_ + pos_, m);
    pos_ += m;
    return static_cast<long>(m);
  }
  void Close(int) override {}
  int CreateNew(const std::string&, int*) override { return 1; }
  int Write(int, const char*, size_t) override { return 1; }
  bool PrinterStart() override { return false; }
  bool PrinterWrite(const char*, size_t) override { return false; }
  bool PrinterFinish() override { return false; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint8_t piece_;
  bool fail_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t piece = data[0];
  const int len = data[1] % 129;  // 0..128, as wide as INPLIN at most
  const int16_t ncols = static_cast<int16_t>(2 + data[1] % 8);
  const bool fail = (data[0] & 1) != 0;  // the read after the last byte fails
  data += 2;
  size -= 2;

  OneFileEnv env(data, size, piece, fail);
  velto::Env* previous = velto::SetEnv(&env);
  char name[64];
  std::memset(name, ' ', sizeof name);
  std::memcpy(name, "f", 1);
  int16_t status;
  velto::TXOPEN(name, -1, &status);
  if (status != 0) std::abort();

  bool last_cut = false;
  std::vector<std::string> want = velto::ReaderLines(
      std::string_view(reinterpret_cast<const char*>(data), size), len, &last_cut);
  // A read error cuts off the last line when no line end or byte 26 closed
  // it before the failing read.
  const bool ends_at_26 = std::memchr(data, 26, size) != nullptr;
  if (fail && last_cut && !ends_at_26) want.pop_back();

  size_t got = 0;
  char line[130];
  for (;;) {
    line[len] = '#';
    int16_t nch, eof;
    velto::TXREAD(line, static_cast<int16_t>(len), &nch, &status, &eof);
    if (status != 0 || eof != 0) break;
    if (line[len] != '#') std::abort();
    if (got >= want.size() || std::memcmp(line, want[got].data(), static_cast<size_t>(len)) != 0)
      std::abort();
    ++got;
    char scan[128];
    std::memset(scan, ' ', sizeof scan);
    std::memcpy(scan, line, static_cast<size_t>(len));
    float values[9];
    int16_t npos, ierr;
    velto::SCANUM(scan, 128, &npos, values, ncols, &ierr);
  }
  if (got != want.size()) std::abort();
  if (fail != (status != 0) && !ends_at_26) std::abort();
  velto::TXCLOS();
  velto::SetEnv(previous);
  return 0;
}
