// SPDX-License-Identifier: MIT
// The plot tests' reading of a picture: its elements (with the text of
// <text> elements and the panel each lies in), a panel's map from pixels
// back to data values, the boxes of its texts from the font metrics, and the
// check that nothing overlaps, nothing is cut and every text renders inside
// its box.
#ifndef VELTO_TESTS_PLOT_SVG_SUPPORT_H_
#define VELTO_TESTS_PLOT_SVG_SUPPORT_H_

#include <map>
#include <string>
#include <vector>

#include "plot/text_metrics.h"

namespace velto::plot_test {

struct Element {
  std::string name;
  std::map<std::string, std::string> attr;
  std::string text;  // of a <text>
  int panel = -1;    // the index of the panel <g> it lies in
};

struct Parsed {
  bool ok = false;
  std::string error;
  std::vector<Element> elements;
  std::vector<int> panels;  // indexes of the panel elements, in order
  const Element& Panel(size_t k) const { return elements[static_cast<size_t>(panels[k])]; }
};

// The document's elements in order, or ok false when it is not well-formed.
Parsed Parse(const std::string& svg);

double Attr(const Element& e, const std::string& name);
bool HasClass(const Element& e, const std::string& cls);

// The elements of class cls in the panel of index panel (any panel: -2).
std::vector<const Element*> OfClass(const Parsed& p, const std::string& cls, int panel = -2);

// A panel's map between data values and pixels.
struct Map {
  double xmin, xmax, ymin, ymax, left, top, width, height;
  explicit Map(const Element& g);
  double X(double px) const { return xmin + (px - left) / width * (xmax - xmin); }
  double Y(double py) const { return ymin + (top + height - py) / height * (ymax - ymin); }
  double PixelX(double x) const { return left + (x - xmin) / (xmax - xmin) * width; }
  double PixelY(double y) const { return top + height + (y - ymin) / (ymax - ymin) * -height; }
};

// Whether every point (x[i], y[i]) (the finite ones) falls in a density
// cell of the panel; *missing counts those that do not.
bool DensityCovers(const Parsed& p, int panel, const std::vector<double>& x,
                   const std::vector<double>& y, size_t* missing);

// The box of a <text> element from its attributes and the font metrics.
plot::Box BoxOf(const Element& text);

// Failures of the layout, one a line (empty: none): a text outside the
// picture, two texts overlapping, a text over a panel's frame or ticks.
std::string LayoutFaults(const Parsed& p);

// Failures of the rendering, one a line (empty: none): each text rendered
// alone by rsvg-convert, in the picture's font-family, must leave ink, and
// only inside its box (give or take tolerance px). Skips (returns "") when
// rsvg-convert is not installed; *rendered says how many were checked.
std::string RenderingFaults(const Parsed& p, double tolerance, size_t* rendered);

// The dark pixels' bounding box of a PNG file: false when it has none or
// cannot be read.
bool InkBox(const std::string& png_path, plot::Box* ink);

}  // namespace velto::plot_test

#endif  // VELTO_TESTS_PLOT_SVG_SUPPORT_H_
