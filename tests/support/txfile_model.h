// SPDX-License-Identifier: MIT
// The lines of a data file as the reader's rules give them, worked out on
// the whole text at once: a line ends at CR, LF or CR LF, byte 26 ends the
// file, a tab reads as a blank, other bytes below 32 or above 126 are
// dropped, each line is cut or blank-filled to len characters, and a last
// line without a line end still counts. *last_open (when given) tells
// whether that last line had no line end.
#ifndef VELTO_TESTS_SUPPORT_TXFILE_MODEL_H_
#define VELTO_TESTS_SUPPORT_TXFILE_MODEL_H_

#include <string>
#include <string_view>
#include <vector>

namespace velto {

inline std::vector<std::string> ReaderLines(std::string_view bytes, int len,
                                            bool* last_open = nullptr) {
  const size_t width = static_cast<size_t>(len);
  std::vector<std::string> out;
  std::string cur;
  bool begun = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 26) break;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      cur.resize(width, ' ');
      out.push_back(cur);
      cur.clear();
      begun = false;
      continue;
    }
    begun = true;
    if (c != '\t' && (c < 32 || c > 126)) continue;
    if (cur.size() < width) cur.push_back(c == '\t' ? ' ' : static_cast<char>(c));
  }
  if (last_open != nullptr) *last_open = begun;
  if (begun) {
    cur.resize(width, ' ');
    out.push_back(cur);
  }
  return out;
}

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_TXFILE_MODEL_H_
