// SPDX-License-Identifier: MIT
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

TEST(Utf8, EveryLengthOfEncoding) {
  struct Case {
    char32_t cp;
    std::string bytes;
  };
  // The largest code points of two, three and four bytes are here: 0x07FF, 0xFFFF and 0x10FFFF.
  // 0x00B0 splits into 2 and 0x30, giving 0xC0+2 and 0x80+0x30.
  const Case cases[] = {
      {U'A', "A"},
      {0x00B0, "\xC2\xB0"},
      {0x07FF, "\xDF\xBF"},
      {0x2557, "\xE2\x95\x97"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    // Starts non-empty so that overwriting the string instead of appending to it fails.
    std::string out = "x";
    AppendUtf8(&out, c.cp);
    EXPECT_EQ(out, "x" + c.bytes) << static_cast<unsigned>(c.cp);
  }
}

TEST(Cp437, GlyphsReachTheTerminalNeverAsControls) {
  struct Case {
    unsigned char ch;
    bool utf8;
    std::string bytes;
    bool ascii;
  };
  // The last field describes the bytes appended, not the character asked for: 187 without UTF-8
  // becomes "?", so it is true.
  const Case cases[] = {
      {'A', true, "A", true},
      {'A', false, "A", true},
      {187, true, "\xE2\x95\x97", false},
      {187, false, "?", true},
      {7, true, "\xE2\x80\xA2", false},
      {7, false, "?", true},
      {0, false, " ", true},
      {255, false, " ", true},
      {27, false, "?", true},
  };
  for (const Case& c : cases) {
    std::string out;
    // int{} prints the code as a number; streamed as a char, 7 or 27 would put a raw control in
    // the failure message.
    EXPECT_EQ(AppendGlyph(&out, c.ch, c.utf8), c.ascii) << int{c.ch};
    EXPECT_EQ(out, c.bytes) << int{c.ch} << " utf8=" << c.utf8;
  }
}

}  // namespace
}  // namespace velto
