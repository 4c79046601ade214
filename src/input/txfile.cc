// SPDX-License-Identifier: MIT
#include "input/txfile.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/line_text.h"
#include "platform/env.h"

namespace velto {

TxFile TXFILE;

namespace {

// True when none of the eight bytes of w is below 32 or above 126.
inline bool AllPlain(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  const uint64_t below32 = (w - 32 * kOnes) & ~w & kHigh;
  const uint64_t above126 = ((w & ~kHigh) + kOnes) | w;  // 127 and up carry into bit 7
  return ((below32 | above126) & kHigh) == 0;
}

// The first CR, LF or byte 26 in [p, end), or end.
inline const unsigned char* NextStop(const unsigned char* p, const unsigned char* end) {
  const unsigned char* stop = end;
  for (int c : {13, 10, 26}) {
    const void* q = std::memchr(p, c, static_cast<size_t>(stop - p));
    if (q) stop = static_cast<const unsigned char*>(q);
  }
  return stop;
}

}  // namespace

void TXOPEN(const char* name, int16_t mode, int16_t* status) {
  TxFile& f = TXFILE;
  if (f.open) {
    *status = 1;
    return;
  }
  f.lines = 0;
  f.ended = false;
  f.after_cr = false;
  f.pos = 0;
  f.fill = 0;
  *status = 0;
  if (mode >= 0 || name[0] == ' ' || name[0] == '\0') {
    *status = 1;
    return;
  }
  int n = 0;
  while (n < kNameLen && name[n] != ' ' && name[n] != '\0') ++n;
  int fd = -1;
  const int err = CurrentEnv().OpenRead(std::string(name, static_cast<size_t>(n)), &fd);
  if (err != 0) {
    *status = static_cast<int16_t>(err);
    return;
  }
  f.handle = fd;
  f.open = true;
}

void TXREAD(char* line, int16_t len, int16_t* nch, int16_t* status, int16_t* eof) {
  TxFile& f = TXFILE;
  *nch = 0;
  *eof = 0;
  if (!f.open || len < 0 || len > 255) {
    *status = 1;
    return;
  }
  *status = 0;
  int k = 0;           // characters stored
  bool begun = false;  // a byte of this line has been taken
  bool done = false;   // a line end was met
  while (!done) {
    if (f.pos == f.fill) {
      if (f.ended) break;
      const long got = CurrentEnv().Read(f.handle, f.buf, kTxBlock);
      if (got < 0) {
        // The line cut short by the error is not handed out.
        f.ended = true;
        *status = static_cast<int16_t>(-got);
        return;
      }
      f.pos = 0;
      f.fill = static_cast<int32_t>(got);
      if (got == 0) {
        f.ended = true;
        break;
      }
    }
    // The block is walked with locals: stores into line may alias TXFILE.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(f.buf) + f.pos;
    const unsigned char* const end = reinterpret_cast<const unsigned char*>(f.buf) + f.fill;
    if (f.after_cr) {
      f.after_cr = false;
      if (*p == '\n') ++p;
    }
    const unsigned char* const start = p;
    bool stop = false;  // a line end or a byte 26 was taken
    while (p < end) {
      // Eight plain characters at a time while they fit the line.
      while (end - p >= 8 && len - k >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if (!AllPlain(w)) break;
        std::memcpy(line + k, p, 8);
        k += 8;
        p += 8;
      }
      // Zero bytes are dropped: pass over them eight at a time.
      for (uint64_t w; end - p >= 8 && (std::memcpy(&w, p, 8), w == 0);) p += 8;
      // Once the line is full only a line end or a byte 26 matters.
      if (k >= len) p = NextStop(p, end);
      if (p == end) break;
      const unsigned char c = *p++;
      const engine::ByteClass cls = engine::kFileBytes.c[c];
      if (cls == engine::kKeep) {
        if (k < len) line[k++] = static_cast<char>(c);
      } else if (cls == engine::kTab) {
        if (k < len) line[k++] = ' ';
      } else if (cls == engine::kCr || cls == engine::kLf) {
        f.after_cr = cls == engine::kCr;
        done = stop = true;
        break;
      } else if (cls == engine::kEof) {
        f.ended = stop = true;
        break;
      }
    }
    if (p - start > (stop ? 1 : 0)) begun = true;
    if (f.ended) p = end;
    f.pos = static_cast<int32_t>(p - reinterpret_cast<const unsigned char*>(f.buf));
    if (f.ended && !done) break;
  }
  // A line begun without a line end before the file ended is still a line.
  if (!done && !begun) {
    *eof = 1;
    return;
  }
  for (int i = k; i < len; ++i) line[i] = ' ';
  *nch = static_cast<int16_t>(k);
  if (f.lines < INT32_MAX) ++f.lines;
}

void ResetTxFile() {
  TXCLOS();
  TXFILE = TxFile{};
}

void TXCLOS() {
  TxFile& f = TXFILE;
  if (!f.open) return;
  CurrentEnv().Close(f.handle);
  f.open = false;
}

}  // namespace velto
