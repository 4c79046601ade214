// SPDX-License-Identifier: MIT
// The few pieces of SVG the plots are drawn with, written as text: numbers
// with at most three decimals, text escaped for XML, the document's text in
// the font the plots are measured in (kFontFamily, plot/text_metrics.h).
#ifndef VELTO_PLOT_SVG_H_
#define VELTO_PLOT_SVG_H_

#include <string>
#include <string_view>

namespace velto::plot {

// x as an SVG coordinate: at most three decimals, no trailing zeros.
std::string Num(double x);

// s with &, <, >, " and ' as entities, and bytes that are not printable
// ASCII or part of UTF-8 left out.
std::string Escape(std::string_view s);

class Svg {
 public:
  Svg(int width, int height);

  // An element with its attributes as written (name="value" pairs, values
  // already escaped), closed at once.
  void Element(std::string_view name, const std::string& attributes);
  // <text> with the attributes and the (unescaped) text.
  void Text(const std::string& attributes, std::string_view text);
  void Open(std::string_view name, const std::string& attributes);
  void Close(std::string_view name);
  void Raw(std::string_view text) { out_ += text; }
  // A fresh number for an id within this document: 1, 2, ...
  int NextId() { return ++ids_; }

  // The document, closed.
  std::string Finish();

 private:
  std::string out_;
  int depth_ = 1;
  int ids_ = 0;
};

}  // namespace velto::plot

#endif  // VELTO_PLOT_SVG_H_
