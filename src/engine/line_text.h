// SPDX-License-Identifier: MIT
// The rules of a line of text, the same for every reader of lines (the
// interactive program's data file, velto-fit's data, a line typed at the
// console).
// - A line ends at a CR, at a LF, or at a CR LF pair (one line end); a byte
//   26 ends a file.
// - In a line a tab reads as a blank, and every other byte below 32, and
//   127, is dropped. A byte above 127 is dropped from a file's line (data
//   are plain ASCII) and kept in a typed line (the console's UTF-8).
// kFileBytes and kTypedBytes class every byte so; CleanLine applies a
// table to a line (a line end or a byte 26 inside it is dropped) and says
// whether a byte was dropped.
#ifndef VELTO_ENGINE_LINE_TEXT_H_
#define VELTO_ENGINE_LINE_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace velto::engine {

// What a byte does to a line.
enum ByteClass : uint8_t { kKeep, kDrop, kCr, kLf, kTab, kEof };

struct ByteTable {
  ByteClass c[256];
  constexpr explicit ByteTable(bool keep_high) : c() {
    for (int b = 0; b < 256; ++b)
      c[b] = b < 32 || b == 127 || (b > 127 && !keep_high) ? kDrop : kKeep;
    c[13] = kCr;
    c[10] = kLf;
    c[9] = kTab;
    c[26] = kEof;
  }
  // True for a byte that ends a line or the file.
  constexpr bool Stop(unsigned char b) const { return c[b] == kCr || c[b] == kLf || c[b] == kEof; }
};

inline constexpr ByteTable kFileBytes(false);
inline constexpr ByteTable kTypedBytes(true);

// *out = raw cleaned by table t; true when a byte was dropped. raw is the
// whole of *out, or does not overlap it.
inline bool CleanLine(std::string_view raw, const ByteTable& t, std::string* out) {
  const size_t size = raw.size();
  if (raw.data() != out->data()) out->resize(size);
  const char* in = raw.data();
  char* o = out->data();
  size_t n = 0;  // never ahead of i: cleaning in place is safe
  bool dropped = false;
  for (size_t i = 0; i < size; ++i) {
    const char ch = in[i];
    const ByteClass k = t.c[static_cast<unsigned char>(ch)];
    if (k == kKeep)
      o[n++] = ch;
    else if (k == kTab)
      o[n++] = ' ';
    else
      dropped = true;
  }
  out->resize(n);
  return dropped;
}

}  // namespace velto::engine

#endif  // VELTO_ENGINE_LINE_TEXT_H_
