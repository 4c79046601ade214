// SPDX-License-Identifier: MIT
// The glyphs of the PC screen's character set (code page 437) on a terminal.
//
// Every one of the 256 character codes has a glyph: 32..126 are ASCII, the
// control codes 1..31 and 127 and the codes 128..255 show symbols, letters
// and box drawing; 0 and 255 show as blanks. A cell's character is sent to a
// terminal only through AppendGlyph, so that no control byte stored in a cell
// ever reaches the terminal as a control.
#ifndef VELTO_CONSOLE_CP437_H_
#define VELTO_CONSOLE_CP437_H_

#include <cstdint>
#include <string>

namespace velto {

// The Unicode code point of the glyph of character code ch.
uint16_t Cp437Glyph(unsigned char ch);

// Appends what shows ch: 32..126 as they are; any other code as its glyph in
// UTF-8 when utf8, else a blank for 0 and 255 and '?' for the rest. Returns
// true when the bytes appended were one ASCII byte.
bool AppendGlyph(std::string* out, unsigned char ch, bool utf8);

// The same for a cell that shows typed (a character typed as several bytes,
// console/screen.h), when typed is not 0: its UTF-8 form when utf8, else '?';
// nothing for the right half of a wide character (typed 0x110000); false
// then.
bool AppendGlyph(std::string* out, unsigned char ch, char32_t typed, bool utf8);

// Appends the UTF-8 form of the Unicode code point cp (at most 0x10FFFF).
void AppendUtf8(std::string* out, char32_t cp);

// The length (2 to 4) of the well-formed UTF-8 sequence of a character
// outside ASCII at the start of the n bytes at p, its code point in *cp; 0
// when they do not begin with one (ASCII, a stray or cut sequence, an
// overlong form, a surrogate).
int DecodeUtf8(const unsigned char* p, size_t n, char32_t* cp);

// The character takes two columns on a terminal (East Asian wide and full
// width characters, and the emoji blocks).
bool WideGlyph(char32_t cp);

}  // namespace velto

#endif  // VELTO_CONSOLE_CP437_H_
