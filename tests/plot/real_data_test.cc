// SPDX-License-Identifier: MIT
// Plots of tables as users have them: 12,000 points of two production lines
// taken in turn, eight variables with long headers, a million points. Every
// group appears (every point in a drawn density cell, or a marker of its
// own), no text overlaps another or a panel, none leaves the picture, and
// each renders (rsvg-convert, in DejaVu Sans) inside the box the layout
// measured for it. VELTO_PLOT_OUT=FOLDER keeps the pictures there as SVG and
// PNG, to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plot/fit_plot.h"
#include "plot/png.h"
#include "plot/svg_support.h"
#include "support/temp_dir.h"

namespace velto::plot {
namespace {

using plot_test::Element;
using plot_test::OfClass;
using plot_test::Parse;
using plot_test::Parsed;

// Noise in -1..1 that repeats with the index alone.
double Noise(size_t i) {
  const double s = std::sin(static_cast<double>(i) * 12.9898 + 78.233) * 43758.5453;
  return 2 * (s - std::floor(s)) - 1;
}

std::vector<double> Residuals(const PlotData& d) {
  int top = d.formula.y_column;
  for (int c : d.x_columns) top = std::max(top, c);
  std::vector<double> at(static_cast<size_t>(top) + 1, 0.0), r(d.y.size());
  for (size_t i = 0; i < d.y.size(); ++i) {
    for (size_t k = 0; k < d.x_columns.size(); ++k)
      at[static_cast<size_t>(d.x_columns[k])] = d.x[k][i];
    r[i] = d.y[i] - engine::EvaluateFormula(d.formula, at);
  }
  return r;
}

void Keep(const std::string& name, const std::string& svg) {
  const char* folder = std::getenv("VELTO_PLOT_OUT");
  if (folder == nullptr || *folder == '\0') return;
  const std::filesystem::path base = std::filesystem::path(folder) / name;
  std::ofstream(base.string() + ".svg", std::ios::binary) << svg;
  std::string png, error;
  if (RenderPng(svg, &png, &error)) std::ofstream(base.string() + ".png", std::ios::binary) << png;
}

// The checks every picture passes: well-formed, nothing overlapping or cut,
// every text rendered inside its box.
void CheckPicture(const std::string& name, const std::string& svg, Parsed* parsed) {
  Keep(name, svg);
  *parsed = Parse(svg);
  ASSERT_TRUE(parsed->ok) << parsed->error;
  EXPECT_EQ(plot_test::LayoutFaults(*parsed), "");
  size_t rendered = 0;
  // Rendered glyphs reach at most a pixel of antialiasing past their
  // advance box; the layout keeps 2 px between boxes.
  EXPECT_EQ(plot_test::RenderingFaults(*parsed, 1.0, &rendered), "");
  if (std::system("command -v rsvg-convert > /dev/null 2>&1") == 0) {
    EXPECT_GT(rendered, 10u);
  }
}

std::string Texts(const Parsed& p, const std::string& cls) {
  std::string all;
  for (const Element* e : OfClass(p, cls)) all += e->text + "\n";
  return all;
}

TEST(RealData, TwoProductionLinesInTurnBothAppear) {
  // 12,000 thickness readings over time, lines A and B taken in turn; B
  // runs 0.8 thicker, so a fit through both leaves A below and B above.
  PlotData d;
  d.formula.y_column = 2;
  d.formula.names = {"", "time [min]", "thickness [\u00b5m]"};
  d.formula.terms = {{0, 1, 0}, {1, 2, 0}};
  d.formula.coef = {10.4, 0.002};
  d.formula.points = 12000;
  d.formula.residual = 1921.7;
  d.x_columns = {1};
  d.x.resize(1);
  for (size_t i = 0; i < 12000; ++i) {
    const double t = static_cast<double>(i) * 0.1;
    d.x[0].push_back(t);
    d.y.push_back(10.0 + 0.002 * t + (i % 2 == 1 ? 0.8 : 0.0) + 0.05 * Noise(i));
  }
  Parsed p;
  ASSERT_NO_FATAL_FAILURE(CheckPicture("interleaved", PlotFit(d), &p));
  ASSERT_EQ(p.panels.size(), 2u);
  const std::vector<double> residual = Residuals(d);
  size_t missing = 0;
  EXPECT_TRUE(plot_test::DensityCovers(p, p.panels[0], d.x[0], d.y, &missing)) << missing;
  EXPECT_TRUE(plot_test::DensityCovers(p, p.panels[1], d.x[0], residual, &missing)) << missing;
  // Line B's points alone (every second point, all of them above the fit)
  // are covered too: taking every second point would have lost them all.
  std::vector<double> bx, br;
  for (size_t i = 1; i < d.y.size(); i += 2) {
    bx.push_back(d.x[0][i]);
    br.push_back(residual[i]);
    ASSERT_GT(residual[i], 0.2);
  }
  EXPECT_TRUE(plot_test::DensityCovers(p, p.panels[1], bx, br, &missing)) << missing;
  EXPECT_NE(Texts(p, "subtitle").find("density"), std::string::npos);
}

TEST(RealData, EightVariablesWithLongHeaders) {
  const std::vector<std::string> headers = {
      "inlet temperature of the feed water [\u00b0C]",
      "absolute pressure at the separator outlet [bar]",
      "mass flow of the recirculated condensate [kg/s]",
      "ambient relative humidity measured at the intake [%]",
      "rotational speed of the main circulation pump [1/min]",
      "electrical conductivity of the make-up water [\u00b5S/cm]",
      "opening of the bypass control valve [fraction]",
      "hours since the last chemical cleaning of the tubes [h]"};
  // Ranges that give long tick labels: tiny, huge, negative.
  const double lo[] = {15, 1.2e5, 0.0002, 20, 900, -40, 0.05, 1};
  const double hi[] = {95, 9.8e5, 0.0009, 95, 2950, 40, 0.95, 17000};
  PlotData d;
  d.formula.y_column = 9;
  d.formula.names = {""};
  for (const std::string& h : headers) d.formula.names.push_back(h);
  d.formula.names.push_back("specific energy consumption per tonne of product [kWh/t]");
  d.formula.terms = {{0, 1, 0},  {1, 11, 0}, {2, 20, 0}, {3, 2, 0}, {4, 3, 0},
                     {5, 24, 0}, {6, 2, 0},  {7, 22, 0}, {8, 21, 0}};
  d.formula.coef = {412.5, -6911.9, 5.3387e-4, 1.7e5, -0.0021, 3.25, -0.75, 18.2, 2.5e-4};
  d.formula.points = 600;
  d.formula.residual = 12.5;
  d.x_columns = {1, 2, 3, 4, 5, 6, 7, 8};
  d.x.resize(8);
  std::vector<double> at(10, 0.0);
  for (size_t i = 0; i < 600; ++i) {
    for (size_t k = 0; k < 8; ++k) {
      const double u = 0.5 + 0.5 * Noise(i * 8 + k);
      d.x[k].push_back(lo[k] + (hi[k] - lo[k]) * u);
      at[k + 1] = d.x[k].back();
    }
    d.y.push_back(engine::EvaluateFormula(d.formula, at) + 3 * Noise(7919 * i));
  }
  Parsed p;
  ASSERT_NO_FATAL_FAILURE(CheckPicture("eight-variables", PlotFit(d), &p));
  ASSERT_EQ(p.panels.size(), 9u);  // fit against data, and one for each variable
  EXPECT_EQ(OfClass(p, "point", p.panels[0]).size(), 600u);
  for (size_t k = 1; k < 9; ++k) EXPECT_EQ(OfClass(p, "residual", p.panels[k]).size(), 600u) << k;
  // The title: mathematical notation, wrapped over lines; each axis title
  // the header or its beginning and "…".
  const std::string title = Texts(p, "title");
  EXPECT_GE(OfClass(p, "title").size(), 2u) << title;
  EXPECT_EQ(title.find("**"), std::string::npos) << title;
  EXPECT_EQ(title.find("ALOG"), std::string::npos) << title;
  EXPECT_NE(title.find("\u2212 6911.9/[inlet"), std::string::npos) << title;
  size_t titled = 0;
  for (const Element* e : OfClass(p, "axis-title")) {
    const std::string& t = e->text;
    for (const std::string& h : headers) {
      const std::string cut =
          t.size() > 3 && t.compare(t.size() - 3, 3, "\u2026") == 0 ? t.substr(0, t.size() - 3) : t;
      if (!cut.empty() && h.compare(0, cut.size(), cut) == 0) {
        ++titled;
        break;
      }
    }
  }
  EXPECT_EQ(titled, 8u) << Texts(p, "axis-title");
}

TEST(RealData, AMillionPoints) {
  // Vapour pressures of three batches taken in turn, 1,000,000 in all.
  PlotData d;
  d.formula.y_column = 2;
  d.formula.names = {"", "T", "ln p"};
  d.formula.terms = {{0, 1, 0}, {1, 11, 0}, {1, 20, 0}};
  d.formula.coef = {58.261, -6911.9, -5.3387};
  d.formula.points = 1000000;
  d.formula.residual = 2.8;
  d.x_columns = {1};
  d.x.resize(1);
  const double offset[] = {-0.02, 0.0, 0.05};
  for (size_t i = 0; i < 1000000; ++i) {
    const double t = 280 + 115 * (0.5 + 0.5 * Noise(i));
    d.x[0].push_back(t);
    d.y.push_back(engine::EvaluateFormula(d.formula, {0.0, t}) + offset[i % 3] +
                  0.002 * Noise(3 * i + 1));
  }
  const std::string svg = PlotFit(d);
  EXPECT_LT(svg.size(), 4u << 20);  // cells, not points
  Parsed p;
  ASSERT_NO_FATAL_FAILURE(CheckPicture("million", svg, &p));
  const std::vector<double> residual = Residuals(d);
  size_t missing = 0;
  EXPECT_TRUE(plot_test::DensityCovers(p, p.panels[0], d.x[0], d.y, &missing)) << missing;
  EXPECT_TRUE(plot_test::DensityCovers(p, p.panels[1], d.x[0], residual, &missing)) << missing;
  EXPECT_NE(Texts(p, "subtitle").find("1,000,000 points"), std::string::npos);
  EXPECT_NE(Texts(p, "title").find("[ln p] = 58.261 \u2212 6911.9/T \u2212 5.3387 ln T"),
            std::string::npos)
      << Texts(p, "title");
  // The PNG of it: 800 x 600.
  std::string png, error;
  ASSERT_TRUE(RenderPng(svg, &png, &error)) << error;
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  TempDir dir;
  dir.Write("million.png", png);
  plot::Box ink;
  ASSERT_TRUE(plot_test::InkBox((dir.path() / "million.png").string(), &ink));
  EXPECT_LE(ink.x1, 800);
  EXPECT_LE(ink.y1, 600);
}

}  // namespace
}  // namespace velto::plot
