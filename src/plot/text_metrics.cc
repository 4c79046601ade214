// SPDX-License-Identifier: MIT
#include "plot/text_metrics.h"

#include <algorithm>

namespace velto::plot {

namespace {

struct CharWidth {
  char32_t code;
  int advance;
};

#include "plot/font_metrics_table.inc"

// The next code point of s from *i on, advancing *i; a byte that does not
// begin a valid sequence counts as a character of its own.
char32_t NextCodePoint(std::string_view s, size_t* i) {
  const unsigned char b = static_cast<unsigned char>(s[*i]);
  const size_t len = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
  if (len == 1 || *i + len > s.size()) {
    ++*i;
    return b < 0x80 ? b : 0xfffd;
  }
  char32_t c = b & (0x7f >> len);
  for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[*i + k]) & 0x3f);
  *i += len;
  return c;
}

int Advance(char32_t c) {
  const auto* end = kWidths + sizeof kWidths / sizeof kWidths[0];
  const auto* it =
      std::lower_bound(kWidths, end, c, [](const CharWidth& w, char32_t v) { return w.code < v; });
  return it != end && it->code == c ? it->advance : kUnitsPerEm;
}

}  // namespace

double Ascent() { return static_cast<double>(kAscender) / kUnitsPerEm; }
double Descent() { return static_cast<double>(-kDescender) / kUnitsPerEm; }

double TextWidth(std::string_view text, double px) {
  long units = 0;
  for (size_t i = 0; i < text.size();) units += Advance(NextCodePoint(text, &i));
  return static_cast<double>(units) * px / kUnitsPerEm;
}

std::string FitText(std::string_view text, double px, double width) {
  if (TextWidth(text, px) <= width) return std::string(text);
  const std::string_view ellipsis = "\u2026";
  const double room = width - TextWidth(ellipsis, px);
  if (room < 0) return "";
  double used = 0;
  size_t cut = 0;
  for (size_t i = 0; i < text.size();) {
    used += Advance(NextCodePoint(text, &i)) * px / kUnitsPerEm;
    if (used > room) break;
    cut = i;
  }
  // No blank just before the ellipsis.
  while (cut > 0 && text[cut - 1] == ' ') --cut;
  return std::string(text.substr(0, cut)) + std::string(ellipsis);
}

Box TextBox(double x, double y, Anchor anchor, double px, std::string_view text, bool upwards) {
  const double w = TextWidth(text, px);
  const double start = anchor == Anchor::kStart ? 0.0 : anchor == Anchor::kMiddle ? -w / 2 : -w;
  const double up = Ascent() * px, down = Descent() * px;
  if (!upwards) return {x + start, y - up, x + start + w, y + down};
  // Turned by -90 degrees about (x, y): the line runs upwards from y - start,
  // its ascender to the left of x.
  return {x - up, y - start - w, x + down, y - start};
}

}  // namespace velto::plot
