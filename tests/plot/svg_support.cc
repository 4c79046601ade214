// SPDX-License-Identifier: MIT
#include "plot/svg_support.h"

#include <cairo.h>
#include <expat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "plot/svg.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto::plot_test {

// Turns an SVG picture into a flat list of elements and measures it: against itself, against data
// points and against what rsvg-convert draws. Parse comes first, and its Parsed result, or an
// Element from it, feeds all the other functions but InkBox. Map reads a panel's data ranges and
// pixel frame from its attributes, for DensityCovers and LayoutFaults. BoxOf predicts a text's box
// from font metrics; LayoutFaults compares such boxes with each other and the panels,
// RenderingFaults with the ink InkBox finds in a PNG. OfClass returns pointers into the Parsed,
// which must outlive them.
Parsed Parse(const std::string& svg) {
  Parsed p;
  struct State {
    Parsed* p;
    std::vector<int> open;  // the panel of each open element
    int text = -1;          // the open <text> element
  } state{&p, {}, -1};
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  // Expat takes plain function pointers, so the lambdas capture nothing and reach State through
  // the user data set above.
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** atts) {
        State* s = static_cast<State*>(data);
        Element e;
        e.name = name;
        // Expat passes names and values in turn, ended by a null pointer, hence the step of 2.
        for (int i = 0; atts[i] != nullptr; i += 2) e.attr[atts[i]] = atts[i + 1];
        // The innermost open panel, inherited through any groups between. A panel at index 5
        // outside any other has panel -1 itself and pushes 5, so its children get 5.
        e.panel = s->open.empty() ? -1 : s->open.back();
        const int index = static_cast<int>(s->p->elements.size());
        const auto cls = e.attr.find("class");
        // A prefix match: a class that merely begins with "panel" makes a panel too, while
        // HasClass wants the whole attribute to be equal.
        const bool panel = cls != e.attr.end() && cls->second.rfind("panel", 0) == 0;
        if (e.name == "text") s->text = index;
        s->p->elements.push_back(e);
        if (panel) s->p->panels.push_back(index);
        s->open.push_back(panel ? index : e.panel);
      },
      [](void* data, const XML_Char*) {
        State* s = static_cast<State*>(data);
        // Each start tag pushed exactly one entry, for panels and other elements alike, so one pop
        // restores the parent's panel.
        s->open.pop_back();
        s->text = -1;
      });
  // Expat may deliver one run of text in several pieces, at an entity for example, so each piece
  // is appended. Text outside a <text> element is dropped.
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int len) {
    State* s = static_cast<State*>(data);
    if (s->text >= 0)
      s->p->elements[static_cast<size_t>(s->text)].text.append(text, static_cast<size_t>(len));
  });
  // The final 1 says that this is the whole document, so an element left open is an error as well.
  // Elements read before an error stay in the result; callers test ok first.
  p.ok = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
  if (!p.ok) p.error = XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return p;
}

// A missing attribute gives NaN rather than 0, so it can't pass for a real coordinate; a unit
// after the number is ignored.
double Attr(const Element& e, const std::string& name) {
  const auto it = e.attr.find(name);
  return it == e.attr.end() ? NAN : std::strtod(it->second.c_str(), nullptr);
}

bool HasClass(const Element& e, const std::string& cls) {
  const auto it = e.attr.find("class");
  return it != e.attr.end() && it->second == cls;
}

// The value -2 stands for any panel because -1 is already taken by elements that lie in none.
std::vector<const Element*> OfClass(const Parsed& p, const std::string& cls, int panel) {
  std::vector<const Element*> out;
  for (const Element& e : p.elements)
    if (HasClass(e, cls) && (panel == -2 || e.panel == panel)) out.push_back(&e);
  return out;
}

Map::Map(const Element& g)
    : xmin(Attr(g, "data-xmin")),
      xmax(Attr(g, "data-xmax")),
      ymin(Attr(g, "data-ymin")),
      ymax(Attr(g, "data-ymax")),
      left(Attr(g, "data-left")),
      top(Attr(g, "data-top")),
      width(Attr(g, "data-width")),
      height(Attr(g, "data-height")) {}

// Paints the density cells onto a grid of one flag per pixel, then looks each point up there. The
// cost is therefore cells plus points, not their product, which matters with a million points. x
// and y must be of equal length.
bool DensityCovers(const Parsed& p, int panel, const std::vector<double>& x,
                   const std::vector<double>& y, size_t* missing) {
  const Map m(p.elements[static_cast<size_t>(panel)]);
  // Rounded up, so that a fractional last pixel still has its own column or row.
  const int w = static_cast<int>(std::ceil(m.width)), h = static_cast<int>(std::ceil(m.height));
  std::vector<char> covered(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (const Element* e : OfClass(p, "density", panel)) {
    // Cell edges become whole pixels relative to the panel's corner. The far edge is exclusive: x
    // 0 and width 2 cover columns 0 and 1.
    const int x0 = static_cast<int>(std::lround(Attr(*e, "x") - m.left));
    const int y0 = static_cast<int>(std::lround(Attr(*e, "y") - m.top));
    const int x1 = x0 + static_cast<int>(std::lround(Attr(*e, "width")));
    const int y1 = y0 + static_cast<int>(std::lround(Attr(*e, "height")));
    for (int r = std::max(y0, 0); r < std::min(y1, h); ++r)
      for (int c = std::max(x0, 0); c < std::min(x1, w); ++c)
        covered[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)] = 1;
  }
  auto at = [&](double px, double py) {
    // The largest x maps exactly onto the right edge: in a panel 300 px wide that is column 300,
    // which the clamp brings back to 299, the last one. The smallest y does the same at the
    // bottom.
    const int c = std::clamp(static_cast<int>(std::floor(px - m.left)), 0, w - 1);
    const int r = std::clamp(static_cast<int>(std::floor(py - m.top)), 0, h - 1);
    return covered[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)] != 0;
  };
  *missing = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    const double px = m.PixelX(x[i]), py = m.PixelY(y[i]);
    // A point on a cell's edge may be counted in the cell on either side.
    bool found = false;
    // With an edge at 10, a point at 10.0 falls in column 10, and the probe at 9.99 also accepts
    // column 9. Nine places are tried at most, and none after the first hit.
    for (double dx : {0.0, -0.01, 0.01})
      for (double dy : {0.0, -0.01, 0.01}) found = found || at(px + dx, py + dy);
    if (!found) ++*missing;
  }
  return *missing == 0;
}

// The box the font metrics predict, not a measured one. An absent or unknown text-anchor counts as
// start, as SVG's default does, and of the transforms only a quarter turn upwards is recognised.
plot::Box BoxOf(const Element& t) {
  const auto anchor = t.attr.find("text-anchor");
  const plot::Anchor a = anchor == t.attr.end()       ? plot::Anchor::kStart
                         : anchor->second == "middle" ? plot::Anchor::kMiddle
                         : anchor->second == "end"    ? plot::Anchor::kEnd
                                                      : plot::Anchor::kStart;
  const auto transform = t.attr.find("transform");
  const bool upwards = transform != t.attr.end() && transform->second.rfind("rotate(-90", 0) == 0;
  return plot::TextBox(Attr(t, "x"), Attr(t, "y"), a, Attr(t, "font-size"), t.text, upwards);
}

namespace {

std::string Describe(const Element& t) {
  const plot::Box b = BoxOf(t);
  std::ostringstream s;
  s << "\"" << t.text << "\" [" << b.x0 << ", " << b.y0 << " .. " << b.x1 << ", " << b.y1 << "]";
  return s.str();
}

}  // namespace

// Collects every fault instead of stopping at the first, so that one failed run shows them all.
std::string LayoutFaults(const Parsed& p) {
  std::vector<const Element*> texts;
  for (const Element& e : p.elements)
    if (e.name == "text") texts.push_back(&e);
  std::string faults;
  const plot::Box picture{0, 0, 800, 600};
  for (size_t i = 0; i < texts.size(); ++i) {
    const plot::Box b = BoxOf(*texts[i]);
    if (!b.Inside(picture)) faults += "outside the picture: " + Describe(*texts[i]) + "\n";
    // Only earlier texts are compared, so each pair is reported once and no text is tested against
    // itself.
    for (size_t j = 0; j < i; ++j)
      if (b.Overlaps(BoxOf(*texts[j])))
        faults += "overlap: " + Describe(*texts[i]) + " and " + Describe(*texts[j]) + "\n";
    for (size_t k = 0; k < p.panels.size(); ++k) {
      const Map m(p.Panel(k));
      // The frame, and its ticks 4 px out on the left and below.
      const plot::Box frame{m.left - 4, m.top, m.left + m.width, m.top + m.height + 4};
      if (b.Overlaps(frame)) faults += "over a panel: " + Describe(*texts[i]) + "\n";
    }
  }
  for (size_t k = 0; k < p.panels.size(); ++k) {
    const Map m(p.Panel(k));
    if (!plot::Box{m.left, m.top, m.left + m.width, m.top + m.height}.Inside(picture))
      faults += "a panel outside the picture\n";
  }
  return faults;
}

// Scans every pixel and widens the box around the dark ones. *ink is written only when there is
// one, so it means nothing after a false.
bool InkBox(const std::string& png_path, plot::Box* ink) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png_path.c_str());
  // Cairo returns a surface even on failure, with the error in its status, and that surface has to
  // be destroyed too.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  bool any = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t px = 0;
      // Rows are stride bytes apart, which may be more than 4 * w. Each pixel is a 32-bit word in
      // the machine's byte order, so the shifts below work on either endianness.
      std::memcpy(
          &px,
          data + static_cast<size_t>(y) * static_cast<size_t>(stride) + 4 * static_cast<size_t>(x),
          4);
      // Ink: any pixel visibly darker than the white page.
      const uint32_t alpha = px >> 24, green = (px >> 8) & 0xff;
      if (alpha == 0 || green > 235) continue;
      // A pixel covers a unit square, so the far edges are one past its index: ink in columns 10
      // to 12 gives x0 = 10 and x1 = 13.
      if (!any) *ink = {static_cast<double>(x), static_cast<double>(y), x + 1.0, y + 1.0};
      ink->x0 = std::min(ink->x0, static_cast<double>(x));
      ink->y0 = std::min(ink->y0, static_cast<double>(y));
      ink->x1 = std::max(ink->x1, x + 1.0);
      ink->y1 = std::max(ink->y1, y + 1.0);
      any = true;
    }
  cairo_surface_destroy(s);
  return any;
}

// Draws each text into a picture of its own, so that the ink found can belong to no other element,
// and compares it with BoxOf.
std::string RenderingFaults(const Parsed& p, double tolerance, size_t* rendered) {
  *rendered = 0;
  if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0) return "";
  std::string family;
  for (const Element& e : p.elements)
    if (e.name == "svg") family = e.attr.at("font-family");
  TempDir dir;
  std::vector<const Element*> texts;
  for (const Element& e : p.elements)
    if (e.name == "text") texts.push_back(&e);
  // The page keeps the 800 x 600 size and the text all its attributes, so ink and predicted box
  // share one coordinate system. The parser resolved the entities, so values are escaped again.
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string attributes;
    for (const auto& [k, v] : texts[i]->attr)
      attributes += " " + k + "=\"" + plot::Escape(v) + "\"";
    dir.Write("t" + std::to_string(i) + ".svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\" "
              "font-family=\"" +
                  plot::Escape(family) +
                  "\"><rect width=\"100%\" height=\"100%\" "
                  "fill=\"white\"/><text" +
                  attributes + ">" + plot::Escape(texts[i]->text) + "</text></svg>");
  }
  // One shell loop turns t0.svg into t0.png and so on, and stops at the first failure. The
  // messages go to err in the same folder, which is read back below.
  const std::string cmd = "cd '" + dir.path().string() +
                          "' && for f in t*.svg; do rsvg-convert \"$f\" -o \"${f%.svg}.png\" || "
                          "exit 1; done 2> err";
  if (std::system(cmd.c_str()) != 0)
    return "rsvg-convert failed: " + ReadWholeFile(dir.path() / "err");
  std::string faults;
  for (size_t i = 0; i < texts.size(); ++i) {
    plot::Box ink;
    const plot::Box b = BoxOf(*texts[i]);
    if (!InkBox((dir.path() / ("t" + std::to_string(i) + ".png")).string(), &ink)) {
      faults += "no ink: " + Describe(*texts[i]) + "\n";
      continue;
    }
    // Counts the texts that left ink, including those whose ink then proves to lie outside the
    // box.
    ++*rendered;
    const plot::Box room{b.x0 - tolerance, b.y0 - tolerance, b.x1 + tolerance, b.y1 + tolerance};
    if (!ink.Inside(room)) {
      std::ostringstream s;
      s << "ink outside its box: " << Describe(*texts[i]) << " ink [" << ink.x0 << ", " << ink.y0
        << " .. " << ink.x1 << ", " << ink.y1 << "]\n";
      faults += s.str();
    }
  }
  return faults;
}

}  // namespace velto::plot_test
