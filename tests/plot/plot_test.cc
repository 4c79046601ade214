// SPDX-License-Identifier: MIT
// The SVG picture of a fit: well-formed XML, one marker for each point, the
// curve's values those of the formula, broken where it is undefined, and a
// picture that rsvg-convert renders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plot/axis.h"
#include "plot/fit_plot.h"
#include "plot/svg_support.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto::plot {
namespace {

using plot_test::Attr;
using plot_test::Element;
using plot_test::HasClass;
using plot_test::Map;
using plot_test::OfClass;
using plot_test::Parse;
using plot_test::Parsed;

size_t Count(const Parsed& p, const std::string& cls, int panel) {
  return OfClass(p, cls, panel).size();
}

std::vector<std::vector<std::pair<double, double>>> Curves(const Parsed& p) {
  std::vector<std::vector<std::pair<double, double>>> curves;
  for (const Element& e : p.elements) {
    const auto it = e.attr.find("class");
    if (it == e.attr.end() || it->second != "curve") continue;
    curves.emplace_back();
    std::istringstream in(e.attr.at("points"));
    for (std::string pair; in >> pair;) {
      const size_t comma = pair.find(',');
      curves.back().push_back({std::strtod(pair.c_str(), nullptr),
                               std::strtod(pair.c_str() + comma + 1, nullptr)});
    }
  }
  return curves;
}

engine::Formula OneVariable(std::vector<engine::FormulaTerm> terms, std::vector<double> coef) {
  engine::Formula f;
  f.y_column = 2;
  f.names = {"", "T (K)", "ln p"};
  f.terms = std::move(terms);
  f.coef = std::move(coef);
  f.points = 12;
  f.residual = 1e-4;
  return f;
}

PlotData Data(const engine::Formula& f, double lo, double hi, int n) {
  PlotData d;
  d.formula = f;
  d.x_columns = {1};
  d.x.resize(1);
  for (int i = 0; i < n; ++i) {
    const double x = lo + (hi - lo) * i / (n - 1);
    d.x[0].push_back(x);
    const double v = engine::EvaluateFormula(f, {0.0, x});
    d.y.push_back((std::isfinite(v) ? v : 0.0) + 0.01 * ((i * 7) % 5 - 2));
  }
  return d;
}

TEST(Plot, OneVariableCurveAndResiduals) {
  struct Case {
    const char* what;
    engine::Formula f;
    double lo, hi;
    size_t pieces;      // of the curve
    bool over_range;    // the curve reaches both ends of the data range
  };
  const Case cases[] = {
      {"vapour", OneVariable({{0, 1, 0}, {1, 11, 0}, {1, 20, 0}}, {58.26, -6911.9, -5.3387}),
       280, 395, 1, true},
      {"undefined below zero", OneVariable({{0, 1, 0}, {1, 20, 0}}, {1.0, 2.0}), -1, 3, 1,
       false},
      {"undefined at zero: broken in two", OneVariable({{1, 11, 0}}, {1.0}), -299, 300, 2, true},
      {"the constant alone", OneVariable({{0, 1, 0}}, {4.5}), 0, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlotData d = Data(c.f, c.lo, c.hi, 12);
    const Parsed p = Parse(PlotFit(d));
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.panels.size(), 2u);
    EXPECT_EQ(Count(p, "point", p.panels[0]), d.y.size());
    // A residual where the fit is undefined has no marker.
    size_t defined = 0;
    for (size_t i = 0; i < d.y.size(); ++i)
      defined += std::isfinite(engine::EvaluateFormula(c.f, {0.0, d.x[0][i]}));
    EXPECT_EQ(Count(p, "residual", p.panels[1]), defined);
    // Both panels share the x axis.
    const Map top(p.elements[static_cast<size_t>(p.panels[0])]);
    const Map bottom(p.elements[static_cast<size_t>(p.panels[1])]);
    EXPECT_EQ(top.xmin, bottom.xmin);
    EXPECT_EQ(top.xmax, bottom.xmax);
    EXPECT_EQ(top.left, bottom.left);
    const auto curves = Curves(p);
    ASSERT_EQ(curves.size(), c.pieces);
    const double span = top.ymax - top.ymin;
    double first = INFINITY, last = -INFINITY;
    for (const auto& curve : curves) {
      for (const auto& [px, py] : curve) {
        const double x = top.X(px);
        first = std::fmin(first, x);
        last = std::fmax(last, x);
        const double want = engine::EvaluateFormula(c.f, {0.0, x});
        ASSERT_TRUE(std::isfinite(want)) << "x " << x;
        // A point held beyond the frame stands for one far off the axis.
        if (py <= top.top - top.height + 0.01 || py >= top.top + 2 * top.height - 0.01) continue;
        // Pixels have three decimals: x is known to half a thousandth of one.
        const double dx = 0.0005 / top.width * (top.xmax - top.xmin);
        const double slope = std::fabs(engine::EvaluateFormula(c.f, {0.0, x + dx}) -
                                       engine::EvaluateFormula(c.f, {0.0, x - dx}));
        EXPECT_NEAR(top.Y(py), want, 1e-5 * span + slope) << "x " << x;
      }
    }
    const double step = (c.hi - c.lo) / 599;
    if (c.over_range) {
      EXPECT_NEAR(first, c.lo, 1e-3 * step);
      EXPECT_NEAR(last, c.hi, 1e-3 * step);
    }
  }
}

TEST(Plot, SeveralVariablesFitAgainstDataAndResidualPanels) {
  engine::Formula f;
  f.y_column = 3;
  f.names = {"", "speed", "load", "fuel"};
  f.terms = {{0, 1, 0}, {1, 3, 0}, {2, 2, 0}};
  f.coef = {9.4, 0.0014, 1.6};
  PlotData d;
  d.formula = f;
  d.x_columns = {1, 2};
  d.x.resize(2);
  for (int i = 0; i < 35; ++i) {
    d.x[0].push_back(30 + 10 * (i % 7));
    d.x[1].push_back(0.5 * (i / 7));
    d.y.push_back(engine::EvaluateFormula(f, {0, d.x[0].back(), d.x[1].back()}) +
                  0.05 * ((i * 3) % 4 - 1.5));
  }
  const Parsed p = Parse(PlotFit(d));
  ASSERT_TRUE(p.ok) << p.error;
  ASSERT_EQ(p.panels.size(), 3u);
  EXPECT_EQ(Count(p, "point", p.panels[0]), d.y.size());
  const Map eq(p.elements[static_cast<size_t>(p.panels[0])]);
  EXPECT_EQ(eq.xmin, eq.ymin);  // the same scale on both axes
  EXPECT_EQ(eq.xmax, eq.ymax);
  for (size_t k = 1; k < 3; ++k) EXPECT_EQ(Count(p, "residual", p.panels[k]), d.y.size());
  EXPECT_TRUE(Curves(p).empty());
  EXPECT_EQ(plot_test::LayoutFaults(p), "");
  size_t rendered = 0;
  EXPECT_EQ(plot_test::RenderingFaults(p, 1.0, &rendered), "");
}

TEST(Plot, SameDataSamePicture) {
  const engine::Formula f = OneVariable({{0, 1, 0}, {1, 2, 0}}, {1.0, 2.0});
  const PlotData d = Data(f, 0, 1, 7);
  EXPECT_EQ(PlotFit(d), PlotFit(d));
}

// The residual is data − fit, and the axis says so; the curve and the zero
// line lie over the points.
TEST(Plot, ResidualIsDataLessFitAndTheFitIsDrawnOverThePoints) {
  const engine::Formula f = OneVariable({{0, 1, 0}, {1, 2, 0}}, {1.0, 2.0});
  const PlotData d = Data(f, 0, 1, 9);
  const Parsed p = Parse(PlotFit(d));
  ASSERT_TRUE(p.ok) << p.error;
  const Map below(p.Panel(1));
  const std::vector<const Element*> squares = OfClass(p, "residual", p.panels[1]);
  ASSERT_EQ(squares.size(), d.y.size());
  for (size_t i = 0; i < d.y.size(); ++i) {
    const double centre = Attr(*squares[i], "y") + Attr(*squares[i], "height") / 2;
    const double want = d.y[i] - engine::EvaluateFormula(f, {0.0, d.x[0][i]});
    EXPECT_NEAR(below.Y(centre), want, 1e-3 * (below.ymax - below.ymin)) << i;
  }
  bool titled = false;
  for (const Element& e : p.elements)
    titled = titled || (e.name == "text" && e.text == "data \u2212 fit" && e.panel == p.panels[1]);
  EXPECT_TRUE(titled);
  // In each panel the fit's line comes after (over) every marker.
  auto position = [&](const Element* e) { return e - p.elements.data(); };
  EXPECT_GT(position(OfClass(p, "curve", p.panels[0]).front()),
            position(OfClass(p, "point", p.panels[0]).back()));
  EXPECT_GT(position(OfClass(p, "zero", p.panels[1]).front()), position(squares.back()));
}

// A few points are big markers, many are small ones that leave most of the
// panel blank.
TEST(Plot, MarkersAreSizedToTheNumberOfPoints) {
  const engine::Formula f = OneVariable({{0, 1, 0}, {1, 2, 0}}, {1.0, 2.0});
  double last_side = INFINITY;
  for (int n : {12, 200, 2000, 10000}) {
    SCOPED_TRACE(n);
    const Parsed p = Parse(PlotFit(Data(f, 0, 1, n)));
    ASSERT_TRUE(p.ok) << p.error;
    const std::vector<const Element*> squares = OfClass(p, "residual", p.panels[1]);
    ASSERT_EQ(squares.size(), static_cast<size_t>(n));
    const double side = Attr(*squares[0], "width");
    EXPECT_LE(side, last_side);
    last_side = side;
    if (n <= 12) {
      EXPECT_GE(side, 4.0);
    }
    const Map m(p.Panel(1));
    EXPECT_LE(side * side * n, 0.3 * m.width * m.height) << "side " << side;
    EXPECT_GE(side, 1.0);
  }
}

// Beyond 10,000 points the panels are densities in which every point lies
// in a drawn cell, and the title says so.
TEST(Plot, ManyPointsAreADensityOfEveryPoint) {
  const engine::Formula f = OneVariable({{0, 1, 0}, {1, 2, 0}}, {1.0, 2.0});
  const PlotData d = Data(f, 0, 1, 25001);
  const Parsed p = Parse(PlotFit(d));
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(Count(p, "point", p.panels[0]), 0u);
  std::vector<double> residual;
  for (size_t i = 0; i < d.y.size(); ++i)
    residual.push_back(d.y[i] - engine::EvaluateFormula(f, {0.0, d.x[0][i]}));
  size_t missing = 0;
  EXPECT_TRUE(plot_test::DensityCovers(p, p.panels[0], d.x[0], d.y, &missing)) << missing;
  EXPECT_TRUE(plot_test::DensityCovers(p, p.panels[1], d.x[0], residual, &missing)) << missing;
  std::string subtitle;
  for (const Element* e : OfClass(p, "subtitle")) subtitle += e->text + " ";
  EXPECT_NE(subtitle.find("25,001 points"), std::string::npos) << subtitle;
  EXPECT_NE(subtitle.find("density"), std::string::npos) << subtitle;
}

TEST(Plot, NamesAreEscaped) {
  engine::Formula f = OneVariable({{0, 1, 0}, {1, 2, 0}}, {1.0, 2.0});
  f.names = {"", "a<b & \"c\"", "\x01y\xff"};
  const Parsed p = Parse(PlotFit(Data(f, 0, 1, 5)));
  EXPECT_TRUE(p.ok) << p.error;
}

TEST(Plot, AxisTicksAreRoundNumbers) {
  const Axis a = MakeAxis(280, 395, 0.0, 6);
  EXPECT_EQ(a.labels, (std::vector<std::string>{"280", "300", "320", "340", "360", "380"}));
  EXPECT_EQ(MakeAxis(-0.0021, 0.0019, 0.0, 4).labels,
            (std::vector<std::string>{"-0.002", "-0.001", "0", "0.001"}));
  EXPECT_EQ(MakeAxis(1e-300, 5e-300, 0.0, 4).labels,
            (std::vector<std::string>{"1.0e-300", "2.0e-300", "3.0e-300", "4.0e-300", "5.0e-300"}));
  // A range of one value: a tenth of it on either side.
  EXPECT_EQ(MakeAxis(7, 7, 0.0, 4).labels, (std::vector<std::string>{"6.5", "7.0", "7.5"}));
}

// rsvg-convert renders the picture without a word, and it is not blank: its
// PNG is much larger than that of an empty page of the same size.
TEST(Plot, RendersWithRsvgConvert) {
  if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  TempDir dir;
  const engine::Formula f =
      OneVariable({{0, 1, 0}, {1, 11, 0}, {1, 20, 0}}, {58.26, -6911.9, -5.3387});
  dir.Write("fit.svg", PlotFit(Data(f, 280, 395, 24)));
  dir.Write("blank.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\">"
            "<rect width=\"100%\" height=\"100%\" fill=\"white\"/></svg>");
  const std::string d = dir.path().string();
  for (const char* name : {"fit", "blank"}) {
    const std::string cmd = "cd '" + d + "' && rsvg-convert " + name + ".svg -o " + name +
                            ".png 2> " + name + ".err";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << name;
    EXPECT_EQ(ReadWholeFile(dir.path() / (std::string(name) + ".err")), "");
  }
  const std::string png = ReadWholeFile(dir.path() / "fit.png");
  const std::string blank = ReadWholeFile(dir.path() / "blank.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The size in the header: 800 x 600.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
           (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
           (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 800u);
  EXPECT_EQ(be32(20), 600u);
  EXPECT_GT(png.size(), 5 * blank.size()) << png.size() << " against " << blank.size();
  // Each text renders inside the box the layout measured, none overlapping.
  const Parsed p = Parse(PlotFit(Data(f, 280, 395, 24)));
  EXPECT_EQ(plot_test::LayoutFaults(p), "");
  size_t rendered = 0;
  EXPECT_EQ(plot_test::RenderingFaults(p, 1.0, &rendered), "");
  EXPECT_GT(rendered, 10u);
}

}  // namespace
}  // namespace velto::plot

namespace velto::plot {
namespace {

// The checks of the layout and the rendering find what they look for:
// overlapping texts, a text cut at the edge, a text over a frame, and a
// text drawn larger than its measured box.
TEST(Plot, TheTextChecksFindFaults) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\" "
      "font-family=\"'DejaVu Sans', sans-serif\">"
      "<text x=\"10\" y=\"20\" font-size=\"11\">first</text>"
      "<text x=\"30\" y=\"24\" font-size=\"11\">second</text>"
      "<text x=\"790\" y=\"100\" font-size=\"11\">cut</text>"
      "<g class=\"panel fit\" data-xmin=\"0\" data-xmax=\"1\" data-ymin=\"0\" data-ymax=\"1\" "
      "data-left=\"100\" data-top=\"200\" data-width=\"200\" data-height=\"100\">"
      "<text x=\"150\" y=\"250\" font-size=\"11\">inside</text></g>"
      "<text x=\"400\" y=\"500\" font-size=\"9\" style=\"font-size:30px\">larger</text>"
      "</svg>";
  const Parsed p = Parse(svg);
  ASSERT_TRUE(p.ok) << p.error;
  const std::string layout = plot_test::LayoutFaults(p);
  EXPECT_NE(layout.find("overlap: \"second\""), std::string::npos) << layout;
  EXPECT_NE(layout.find("outside the picture: \"cut\""), std::string::npos) << layout;
  EXPECT_NE(layout.find("over a panel: \"inside\""), std::string::npos) << layout;
  if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  size_t rendered = 0;
  const std::string rendering = plot_test::RenderingFaults(p, 1.0, &rendered);
  EXPECT_NE(rendering.find("ink outside its box: \"larger\""), std::string::npos) << rendering;
  EXPECT_EQ(rendering.find("\"first\""), std::string::npos) << rendering;
}

}  // namespace
}  // namespace velto::plot
