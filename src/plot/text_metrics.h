// SPDX-License-Identifier: MIT
// The size of a line of text in the plots' font, DejaVu Sans (Debian
// fonts-dejavu-core), from its advance widths embedded here
// (font_metrics_table.inc, made by make_font_metrics.py from the font file).
// Widths are the sum of the characters' advances, without kerning (which
// in this font only narrows a line); a character the table lacks counts as
// one em, more than any glyph of the fallback fonts the SVG names. A line's
// height is the font's ascender over the baseline and descender below it.
//
// TextBox gives the rectangle a <text> element covers, from its anchor,
// size and rotation (0 or -90 degrees about its own anchor point), so that
// the layout can keep labels apart and inside the picture.
#ifndef VELTO_PLOT_TEXT_METRICS_H_
#define VELTO_PLOT_TEXT_METRICS_H_

#include <string>
#include <string_view>

namespace velto::plot {

// The font-family attribute of every plot: the font measured here first,
// then one of identical metrics, then the viewer's own.
inline constexpr std::string_view kFontFamily = "'DejaVu Sans', 'Bitstream Vera Sans', sans-serif";

// In ems: above and below the baseline.
double Ascent();
double Descent();

// The advance width in pixels of UTF-8 text at font size px.
double TextWidth(std::string_view text, double px);

// text, or as much of it as fits in width pixels followed by "…" (nothing
// at all when not even that fits).
std::string FitText(std::string_view text, double px, double width);

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // left, top, right, bottom
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool Inside(const Box& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
};

enum class Anchor { kStart, kMiddle, kEnd };

// The box of text with its anchor point at (x, y) (the baseline), upright
// or turned to read upwards (rotate(-90) about the anchor point).
Box TextBox(double x, double y, Anchor anchor, double px, std::string_view text,
            bool upwards = false);

}  // namespace velto::plot

#endif  // VELTO_PLOT_TEXT_METRICS_H_
