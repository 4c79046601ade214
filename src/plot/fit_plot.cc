// SPDX-License-Identifier: MIT
#include "plot/fit_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>

#include "codegen/cat.h"
#include "codegen/identifier.h"
#include "codegen/math_text.h"
#include "plot/axis.h"
#include "plot/svg.h"
#include "plot/text_metrics.h"

namespace velto::plot {

namespace {

constexpr double kWidth = 800;
constexpr double kHeight = 600;
constexpr int kCurveSamples = 600;
constexpr size_t kTitleLines = 5;
constexpr double kTitlePx = 13;
constexpr double kSubtitlePx = 11;
constexpr double kTick = 4;  // the length of a tick mark
constexpr double kGap = 2;   // the least room between two texts, or a text and a frame
constexpr double kTitleLeft = 20, kTitleRight = kWidth - 20;
// The fit's own lines: vermilion, which stands out on white and on black, on
// a white casing that keeps it clear of the points beneath.
constexpr const char* kFitColour = "#d55e00";
constexpr std::string_view kMinusSign = "\u2212";
constexpr std::string_view kResidualTitle = "data \u2212 fit";

// The column of the data's own y: the fitted one unless it is transformed.
int DataY(const engine::Formula& f) {
  return f.transform != engine::Transform::kNone && f.data_y_column > 0 ? f.data_y_column
                                                                         : f.y_column;
}

// A tick label as the picture shows it: the minus sign U+2212, not a
// hyphen, and an exponent as a power of ten, "2.5×10⁻⁴" for "2.5e-04".
std::string Shown(const std::string& label) {
  const size_t e = label.find('e');
  std::string out;
  for (char ch : label.substr(0, e))
    out += ch == '-' ? std::string(kMinusSign) : std::string(1, ch);
  if (e == std::string::npos) return out;
  return out + "\u00d710" + codegen::Superscript(std::atoi(label.c_str() + e + 1));
}

double LineHeight(double px) { return (Ascent() + Descent()) * px; }

const char* AnchorName(Anchor a) {
  return a == Anchor::kStart ? "start" : a == Anchor::kMiddle ? "middle" : "end";
}

// The texts written so far, and the regions no text may cover: a new text
// is written only inside the picture and clear of all of them.
class Texts {
 public:
  explicit Texts(Svg* svg) : svg_(svg) {}

  void Block(const Box& b) { taken_.push_back(b); }

  bool Put(double x, double y, Anchor anchor, double px, std::string_view text, bool upwards,
           const std::string& extra = "") {
    if (text.empty()) return false;
    const Box b = TextBox(x, y, anchor, px, text, upwards);
    const Box room{b.x0 - kGap, b.y0 - kGap, b.x1 + kGap, b.y1 + kGap};
    if (!room.Inside({0, 0, kWidth, kHeight})) return false;
    for (const Box& t : taken_)
      if (room.Overlaps(t)) return false;
    taken_.push_back(b);
    std::string attributes = extra;
    if (!attributes.empty()) attributes += ' ';
    attributes += "x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-size=\"" + Num(px) + "\"";
    if (anchor != Anchor::kStart)
      attributes += codegen::Cat(" text-anchor=\"", AnchorName(anchor), "\"");
    if (upwards) attributes += " transform=\"rotate(-90 " + Num(x) + " " + Num(y) + ")\"";
    svg_->Text(attributes, text);
    return true;
  }

 private:
  Svg* svg_;
  std::vector<Box> taken_;
};

// Lines of pieces joined by sep, each at most width px wide at font size
// px, the lines after the first indent px narrower; at most max_lines, the
// last saying how many pieces did not fit when some did not.
std::vector<std::string> Wrap(const std::vector<std::string>& pieces, const std::string& sep,
                              double px, double width, double indent, size_t max_lines,
                              const char* more_what) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const double room = width - (lines.empty() ? 0 : indent);
    const std::string joined = line.empty() ? pieces[i] : line + sep + pieces[i];
    if (line.empty() || TextWidth(joined, px) <= room) {
      line = FitText(joined, px, room);
      continue;
    }
    if (lines.size() + 1 == max_lines) {
      // The last line: as much of it as leaves room for the count of the rest.
      const std::string more =
          codegen::Cat(" \u2026 (", std::to_string(pieces.size() - i), " more ", more_what, ")");
      line = FitText(line, px, room - TextWidth(more, px)) + more;
      lines.push_back(line);
      return lines;
    }
    lines.push_back(line);
    line = FitText(pieces[i], px, width - indent);
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The title block: the formula, then what was fitted and how the points are
// drawn. Returns its bottom.
double Title(Texts* texts, const PlotData& d) {
  std::vector<std::string> pieces = codegen::MathPieces(d.formula);
  pieces.front() = codegen::MathVariable(d.formula, d.formula.y_column) + " = " + pieces.front();
  const double width = kTitleRight - kTitleLeft, indent = 20;
  double y = 8 + Ascent() * kTitlePx;
  const std::vector<std::string> lines =
      Wrap(pieces, " ", kTitlePx, width, indent, kTitleLines, "terms");
  for (size_t i = 0; i < lines.size(); ++i) {
    texts->Put(kTitleLeft + (i == 0 ? 0 : indent), y, Anchor::kStart, kTitlePx, lines[i], false,
               "class=\"title\"");
    y += LineHeight(kTitlePx) + kGap + 1;
  }
  std::vector<std::string> about = {
      codegen::Grouped(static_cast<long long>(d.y.size())) + " points",
      std::string(d.formula.single ? "single" : "extended") + " precision",
      "residual sum of squares " + codegen::MathMagnitude(d.formula.residual, 5)};
  if (d.formula.transform != engine::Transform::kNone)
    about.push_back("fitted as " + codegen::ColumnHeading(d.formula, d.formula.y_column) +
                    ", shown as " + codegen::ColumnHeading(d.formula, DataY(d.formula)));
  if (UseDensity(d.y.size()))
    about.push_back(codegen::Cat("drawn as a density: squares of ", std::to_string(kCell),
                                 " px shaded by their number of points on a log scale, from light "
                                 "grey for one to black for a panel's fullest"));
  y += 2;
  for (const std::string& l : Wrap(about, "; ", kSubtitlePx, width, 0, 3, "notes")) {
    texts->Put(kTitleLeft, y, Anchor::kStart, kSubtitlePx, l, false, "class=\"subtitle\"");
    y += LineHeight(kSubtitlePx) + kGap + 1;
  }
  return y - Ascent() * kSubtitlePx + LineHeight(kSubtitlePx);
}

// The x axis over lo..hi with as many ticks as fit, up to want: labels
// centred under their ticks, at least 3 kGap apart; a tick whose label
// would reach beyond min_x..max_x keeps no label. The most ticks with at
// least two labels, else with one.
Axis XAxis(double lo, double hi, double margin, int want, double left, double right, double px,
           double min_x, double max_x) {
  Axis one, fewest;
  bool have_one = false;
  for (int target = want; target >= 1; --target) {
    Axis a = MakeAxis(lo, hi, margin, target);
    a.pixel_lo = left;
    a.pixel_hi = right;
    bool fits = true;
    size_t labelled = 0;
    double last = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < a.ticks.size(); ++i) {
      const double c = a.Pixel(a.ticks[i]), half = TextWidth(Shown(a.labels[i]), px) / 2;
      if (c - half < min_x || c + half > max_x) {
        a.labels[i].clear();
        continue;
      }
      fits = fits && c - half >= last + 3 * kGap;
      last = c + half;
      ++labelled;
    }
    if (fits && labelled >= 2) return a;
    if (fits && labelled == 1 && !have_one) {
      one = a;
      have_one = true;
    }
    fewest = a;
  }
  return have_one ? one : fewest;
}

// The y axis over lo..hi with as many ticks as fit, up to want, between the
// pixels top and bottom: labels at least 2 kGap apart.
Axis YAxis(double lo, double hi, double margin, int want, double top, double bottom, double px) {
  Axis fewest;
  for (int target = want; target >= 1; --target) {
    Axis a = MakeAxis(lo, hi, margin, target);
    a.pixel_lo = bottom;
    a.pixel_hi = top;
    const bool fits = a.ticks.size() < 2 || std::fabs(a.Pixel(a.ticks[1]) - a.Pixel(a.ticks[0])) >=
                                                LineHeight(px) + 2 * kGap;
    if (fits) return a;
    fewest = a;
  }
  return fewest;
}

double LabelWidth(const Axis& a, double px) {
  double w = 0;
  for (const std::string& l : a.labels) w = std::fmax(w, TextWidth(Shown(l), px));
  return w;
}

// The full double, for a reader mapping pixels back.
std::string Exact(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

class Panel {
 public:
  Panel(Svg* svg, Texts* texts, const Frame& frame, Axis x, Axis y, const std::string& kind)
      : svg_(svg), texts_(texts), f_(frame), x_(std::move(x)), y_(std::move(y)) {
    x_.pixel_lo = f_.left;
    x_.pixel_hi = f_.left + f_.width;
    y_.pixel_lo = f_.top + f_.height;
    y_.pixel_hi = f_.top;
    svg_->Open("g", "class=\"panel " + kind + "\" data-xmin=\"" + Exact(x_.lo) + "\" data-xmax=\"" +
                        Exact(x_.hi) + "\" data-ymin=\"" + Exact(y_.lo) + "\" data-ymax=\"" +
                        Exact(y_.hi) + "\" data-left=\"" + Num(f_.left) + "\" data-top=\"" +
                        Num(f_.top) + "\" data-width=\"" + Num(f_.width) + "\" data-height=\"" +
                        Num(f_.height) + "\"");
    clip_ = "clip" + std::to_string(svg_->NextId());
    svg_->Raw("    <clipPath id=\"" + clip_ + "\"><rect x=\"" + Num(f_.left) + "\" y=\"" +
              Num(f_.top) + "\" width=\"" + Num(f_.width) + "\" height=\"" + Num(f_.height) +
              "\"/></clipPath>\n");
    // The frame and its ticks are no place for text.
    texts_->Block({f_.left - kTick, f_.top, f_.left + f_.width, f_.top + f_.height + kTick});
  }

  double X(double v) const { return x_.Pixel(v); }
  double Y(double v) const { return y_.Pixel(v); }

  // The frame and the ticks; tick labels at px (the x ones where asked).
  void Axes(bool x_labels, double px) {
    svg_->Element("rect", "x=\"" + Num(f_.left) + "\" y=\"" + Num(f_.top) + "\" width=\"" +
                              Num(f_.width) + "\" height=\"" + Num(f_.height) +
                              "\" fill=\"none\" stroke=\"black\"");
    const double bottom = f_.top + f_.height;
    for (size_t i = 0; i < x_.ticks.size(); ++i) {
      const double p = X(x_.ticks[i]);
      svg_->Element("line", "x1=\"" + Num(p) + "\" y1=\"" + Num(bottom) + "\" x2=\"" + Num(p) +
                                "\" y2=\"" + Num(bottom + kTick) + "\" stroke=\"black\"");
      if (x_labels)
        texts_->Put(p, XLabelBaseline(px), Anchor::kMiddle, px, Shown(x_.labels[i]), false,
                    "class=\"tick\"");
    }
    for (size_t i = 0; i < y_.ticks.size(); ++i) {
      const double p = Y(y_.ticks[i]);
      svg_->Element("line", "x1=\"" + Num(f_.left - kTick) + "\" y1=\"" + Num(p) + "\" x2=\"" +
                                Num(f_.left) + "\" y2=\"" + Num(p) + "\" stroke=\"black\"");
      texts_->Put(f_.left - kTick - 3, p + (Ascent() - Descent()) / 2 * px, Anchor::kEnd, px,
                  Shown(y_.labels[i]), false, "class=\"tick\"");
    }
  }

  // The x axis's title under the tick labels of size tick_px, centred on
  // the panel and cut to width.
  void XTitle(const std::string& title, double tick_px, double px, double width) {
    texts_->Put(f_.left + f_.width / 2,
                XLabelBaseline(tick_px) + Descent() * tick_px + 3 + Ascent() * px, Anchor::kMiddle,
                px, FitText(title, px, width), false, "class=\"axis-title\"");
  }

  // The y axis's title reading upwards, its box's right edge at right.
  void YTitle(std::string_view title, double px, double right) {
    texts_->Put(right - Descent() * px, f_.top + f_.height / 2, Anchor::kMiddle, px,
                FitText(title, px, f_.height), true, "class=\"axis-title\"");
  }

  // A line of the fit through the points (pixels): solid or dashed, on its
  // casing, clipped to the frame.
  void FitLine(const std::string& points, bool dashed, const std::string& cls) {
    const std::string clip = "clip-path=\"url(#" + clip_ + ")\"";
    // A dashed line's casing has the same dashes: the points show in the gaps.
    const std::string dashes = dashed ? " stroke-dasharray=\"7 4\" " : " ";
    svg_->Element("polyline", "class=\"" + cls + "-casing\" points=\"" + points +
                                  "\" fill=\"none\" stroke=\"white\" stroke-width=\"3.5\" "
                                  "stroke-linejoin=\"round\"" +
                                  dashes + clip);
    svg_->Element("polyline", "class=\"" + cls + "\" points=\"" + points +
                                  "\" fill=\"none\" stroke=\"" + kFitColour +
                                  "\" stroke-width=\"1.6\" stroke-linejoin=\"round\"" + dashes +
                                  clip);
  }

  // The dashed fit line between two points in data values.
  void Reference(double x1, double y1, double x2, double y2, const std::string& cls) {
    FitLine(Num(X(x1)) + "," + Num(Y(y1)) + " " + Num(X(x2)) + "," + Num(Y(y2)), true, cls);
  }

  void Marks(const std::vector<double>& xs, const std::vector<double>& ys, MarkKind kind,
             const std::string& cls) {
    std::vector<double> px(xs.size()), py(ys.size());
    for (size_t i = 0; i < xs.size(); ++i) {
      const bool ok = std::isfinite(xs[i]) && std::isfinite(ys[i]);
      px[i] = ok ? X(xs[i]) : NAN;
      py[i] = ok ? Y(ys[i]) : NAN;
    }
    DrawMarks(svg_, f_, px, py, kind, cls);
  }

  void Close() { svg_->Close("g"); }

 private:
  double XLabelBaseline(double px) const { return f_.top + f_.height + kTick + 5 + Ascent() * px; }

  Svg* svg_;
  Texts* texts_;
  Frame f_;
  Axis x_, y_;
  std::string clip_;
};

// The room below a panel for tick labels of tick_px and a title of px.
double BelowRoom(double tick_px, double px) {
  return kTick + 5 + LineHeight(tick_px) + 3 + LineHeight(px) + 4;
}

// A point for EvaluateFormula: a value for every column of d, all zero.
std::vector<double> NoPoint(const PlotData& d) {
  int top = d.formula.y_column;
  for (int c : d.x_columns) top = std::max(top, c);
  return std::vector<double>(static_cast<size_t>(top) + 1, 0.0);
}

std::vector<double> Fitted(const PlotData& d) {
  std::vector<double> x = NoPoint(d);
  std::vector<double> fit(d.y.size());
  for (size_t i = 0; i < d.y.size(); ++i) {
    for (size_t k = 0; k < d.x_columns.size(); ++k)
      x[static_cast<size_t>(d.x_columns[k])] = d.x[k][i];
    fit[i] = engine::Inverse(d.formula.transform, engine::EvaluateFormula(d.formula, x));
  }
  return fit;
}

// The residuals, data − fit.
std::vector<double> Residuals(const PlotData& d, const std::vector<double>& fit) {
  std::vector<double> residual(d.y.size());
  for (size_t i = 0; i < d.y.size(); ++i) residual[i] = d.y[i] - fit[i];
  return residual;
}

// The columns the formula's terms use.
std::set<int> UsedColumns(const engine::Formula& f) {
  std::set<int> used;
  for (const engine::FormulaTerm& t : f.terms)
    if (!codegen::IsConstant(t)) used.insert(t.column);
  return used;
}

void ResidualRange(const std::vector<double>& residual, double* lo, double* hi) {
  if (!FiniteRange(residual, lo, hi)) *lo = *hi = 0;
  *lo = std::fmin(*lo, 0.0);
  *hi = std::fmax(*hi, 0.0);
}

void CurvePlot(Svg* svg, Texts* texts, const PlotData& d, size_t k, double top) {
  const std::vector<double>& xs = d.x[k];
  const int column = d.x_columns[k];
  const std::vector<double> residual = Residuals(d, Fitted(d));

  double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
  FiniteRange(xs, &xlo, &xhi);
  FiniteRange(d.y, &ylo, &yhi);
  // The curve over the data range.
  std::vector<double> at = NoPoint(d);
  std::vector<double> cx(kCurveSamples), cy(kCurveSamples);
  for (int s = 0; s < kCurveSamples; ++s) {
    cx[static_cast<size_t>(s)] = xlo + (xhi - xlo) * s / (kCurveSamples - 1);
    at[static_cast<size_t>(column)] = cx[static_cast<size_t>(s)];
    cy[static_cast<size_t>(s)] =
        engine::Inverse(d.formula.transform, engine::EvaluateFormula(d.formula, at));
  }
  // The y axis shows the data and the curve, unless the curve runs far off.
  const double span = std::fmax(yhi - ylo, std::fabs(yhi) * 1e-9);
  for (double v : cy)
    if (std::isfinite(v) && v >= ylo - span && v <= yhi + span) {
      ylo = std::fmin(ylo, v);
      yhi = std::fmax(yhi, v);
    }
  double rlo = 0, rhi = 0;
  ResidualRange(residual, &rlo, &rhi);

  // The layout: two panels over one x axis, the room on the left as wide as
  // the widest tick label needs.
  const double tick_px = 11, title_px = 12;
  const double residual_height = 120, between = 16;
  const double main_top = std::ceil(top);
  const double main_height =
      std::floor(kHeight - BelowRoom(tick_px, title_px) - residual_height - between - main_top);
  const double residual_top = main_top + main_height + between;
  const Axis y_main = YAxis(ylo, yhi, 0.05, 6, main_top, main_top + main_height, tick_px);
  const Axis y_residual =
      YAxis(rlo, rhi, 0.1, 4, residual_top, residual_top + residual_height, tick_px);
  const double labels = std::fmax(LabelWidth(y_main, tick_px), LabelWidth(y_residual, tick_px));
  const double title_right = 8 + LineHeight(title_px);
  const double left = std::ceil(title_right + 4 + labels + 3 + kTick);
  const double width = std::floor(kWidth - 24 - left);
  const Axis x_axis = XAxis(xlo, xhi, 0.03, 8, left, left + width, tick_px, kGap, kWidth - kGap);

  Panel main(svg, texts, {left, main_top, width, main_height}, x_axis, y_main, "fit");
  main.Axes(false, tick_px);
  main.YTitle(codegen::ColumnHeading(d.formula, DataY(d.formula)), title_px, title_right);
  main.Marks(xs, d.y, MarkKind::kCircle, "point");
  // The curve over the points, one polyline for each stretch where it is
  // defined.
  std::string points;
  auto flush = [&] {
    if (!points.empty()) main.FitLine(points, false, "curve");
    points.clear();
  };
  for (size_t s = 0; s < cx.size(); ++s) {
    if (!std::isfinite(cy[s])) {
      flush();
      continue;
    }
    // Far off the axis the pixel would be huge: hold it just beyond the frame.
    const double py = std::clamp(main.Y(cy[s]), main_top - main_height, main_top + 2 * main_height);
    if (!points.empty()) points += ' ';
    points += Num(main.X(cx[s]));
    points += ',';
    points += Num(py);
  }
  flush();
  main.Close();

  Panel below(svg, texts, {left, residual_top, width, residual_height}, x_axis, y_residual,
              "residuals");
  below.Axes(true, tick_px);
  below.YTitle(kResidualTitle, title_px, title_right);
  below.XTitle(codegen::ColumnHeading(d.formula, column), tick_px, title_px, width);
  below.Marks(xs, residual, MarkKind::kSquare, "residual");
  below.Reference(x_axis.lo, 0.0, x_axis.hi, 0.0, "zero");
  below.Close();
}

void SeveralPlot(Svg* svg, Texts* texts, const PlotData& d, double top) {
  const std::vector<double> fit = Fitted(d);
  const std::vector<double> residual = Residuals(d, fit);
  double lo = 0, hi = 0, flo = 0, fhi = 0;
  FiniteRange(d.y, &lo, &hi);
  if (FiniteRange(fit, &flo, &fhi)) {
    lo = std::fmin(lo, flo);
    hi = std::fmax(hi, fhi);
  }
  double rlo = 0, rhi = 0;
  ResidualRange(residual, &rlo, &rhi);

  // The residual panels: a grid of cells of at least 150 x 95 px on the right.
  const size_t panels = d.x_columns.size();
  const double grid_top = std::ceil(top);
  const size_t most_rows = std::max<size_t>(1, static_cast<size_t>((kHeight - grid_top - 4) / 95));
  const size_t cols = panels <= 3 ? 1 : (panels + most_rows - 1) / most_rows;
  const size_t rows = (panels + cols - 1) / cols;

  // The fit against the data: a square panel on the left.
  const double tick_px = 11, title_px = 12;
  const double avail = kHeight - grid_top - BelowRoom(tick_px, title_px);
  const double title_right = 8 + LineHeight(title_px);
  double side = std::floor(std::fmin(avail, panels <= 3 ? 360.0 : 300.0));
  Axis y_axis, x_axis;
  double left = 0, main_top = 0;
  for (int pass = 0; pass < 2; ++pass) {  // the labels' width and the side depend on each other
    main_top = std::floor(grid_top + (avail - side) / 2);
    y_axis = YAxis(lo, hi, 0.04, 6, main_top, main_top + side, tick_px);
    left = std::ceil(title_right + 4 + LabelWidth(y_axis, tick_px) + 3 + kTick);
    side = std::floor(std::fmax(
        60.0, std::fmin(side, kWidth - left - 28 - static_cast<double>(cols) * 150.0 - 6)));
  }
  main_top = std::floor(grid_top + (avail - side) / 2);
  y_axis = YAxis(lo, hi, 0.04, 6, main_top, main_top + side, tick_px);
  const double region_left = left + side + 28, region_right = kWidth - 6;
  x_axis = XAxis(lo, hi, 0.04, 6, left, left + side, tick_px, kGap, region_left - 4);
  const std::string y_name = codegen::ColumnHeading(d.formula, DataY(d.formula));
  auto named = [&](const std::string& suffix, double width) {
    return FitText(y_name, title_px, width - TextWidth(suffix, title_px)) + suffix;
  };
  Panel main(svg, texts, {left, main_top, side, side}, x_axis, y_axis, "equality");
  main.Axes(true, tick_px);
  main.XTitle(named(" (data)", side), tick_px, title_px, side);
  main.YTitle(named(" (fit)", side), title_px, title_right);
  main.Marks(d.y, fit, MarkKind::kCircle, "point");
  main.Reference(x_axis.lo, x_axis.lo, x_axis.hi, x_axis.hi, "equality");
  main.Close();

  // The residuals against each independent variable, on one residual axis.
  const double small_px = 9, small_title_px = 10;
  const double cell_w = (region_right - region_left) / static_cast<double>(cols);
  const double cell_h = (kHeight - grid_top - 4) / static_cast<double>(rows);
  const double panel_h =
      std::floor(std::fmax(10.0, cell_h - 8 - BelowRoom(small_px, small_title_px)));
  const Axis r_axis = YAxis(rlo, rhi, 0.1, 4, 0, panel_h, small_px);
  const double r_labels = LabelWidth(r_axis, small_px);
  for (size_t k = 0; k < panels; ++k) {
    const size_t row = k / cols, col = k % cols;
    const double cell_left = region_left + static_cast<double>(col) * cell_w;
    const double cell_top = grid_top + static_cast<double>(row) * cell_h;
    const double title_room = col == 0 ? LineHeight(small_title_px) + 4 : 0;
    const double panel_left = std::ceil(cell_left + title_room + r_labels + 3 + kTick);
    const double panel_w = std::floor(std::fmax(10.0, cell_left + cell_w - 10 - panel_left));
    const Frame frame{panel_left, std::ceil(cell_top + 8), panel_w, panel_h};
    double xlo = 0, xhi = 0;
    FiniteRange(d.x[k], &xlo, &xhi);
    const Axis x = XAxis(xlo, xhi, 0.05, 4, frame.left, frame.left + frame.width, small_px,
                         cell_left + kGap, cell_left + cell_w - kGap);
    Panel p(svg, texts, frame, x, r_axis, "residuals");
    p.Axes(true, small_px);
    const double centre = frame.left + frame.width / 2;
    p.XTitle(codegen::ColumnHeading(d.formula, d.x_columns[k]), small_px, small_title_px,
             2 * std::fmin(centre - cell_left, cell_left + cell_w - centre) - 2 * kGap - 2);
    if (col == 0) p.YTitle(kResidualTitle, small_title_px, cell_left + LineHeight(small_title_px));
    p.Marks(d.x[k], residual, MarkKind::kSquare, "residual");
    p.Reference(x.lo, 0.0, x.hi, 0.0, "zero");
    p.Close();
  }
}

}  // namespace

std::string PlotFit(const PlotData& d) {
  Svg svg(static_cast<int>(kWidth), static_cast<int>(kHeight));
  Texts texts(&svg);
  svg.Element("rect", "width=\"100%\" height=\"100%\" fill=\"white\"");
  const double top = Title(&texts, d) + 10;
  const std::set<int> used = UsedColumns(d.formula);
  size_t curve = d.x_columns.size();
  if (d.x_columns.size() == 1) curve = 0;
  if (used.size() == 1)
    for (size_t k = 0; k < d.x_columns.size(); ++k)
      if (d.x_columns[k] == *used.begin()) curve = k;
  if (curve < d.x_columns.size())
    CurvePlot(&svg, &texts, d, curve, top);
  else
    SeveralPlot(&svg, &texts, d, top);
  return svg.Finish();
}

}  // namespace velto::plot
