#include "plot/fit_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "codegen/cat.h"
#include "codegen/expression.h"
#include "plot/axis.h"
#include "plot/svg.h"

namespace velto::plot {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kCurveSamples = 600;
constexpr size_t kTitleWidth = 100;  // characters of a title line
constexpr size_t kTitleLines = 5;

std::string Label(const engine::Formula& f, int c) {
  const size_t i = static_cast<size_t>(c);
  if (i < f.names.size() && !f.names[i].empty()) return f.names[i];
  return codegen::Cat("X", std::to_string(c));
}

// The column of the data's own y: the fitted one unless it is transformed.
int DataY(const engine::Formula& f) {
  return f.transform != engine::Transform::kNone && f.data_y_column > 0 ? f.data_y_column
                                                                         : f.y_column;
}

std::string Digits5(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5g", v);
  return buf;
}

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// The catalogue name with its variable X written as name, in brackets when
// the name is more than letters, digits and '_'.
std::string TermText(const engine::FormulaTerm& t, const std::string& label) {
  bool plain = !label.empty();
  for (char ch : label) plain = plain && (IsLetter(ch) || (ch >= '0' && ch <= '9') || ch == '_');
  const std::string name = plain ? label : codegen::Cat("[", label, "]");
  std::string fortran = codegen::FortranName(t);
  while (!fortran.empty() && fortran.back() == ' ') fortran.pop_back();
  std::string out;
  for (size_t i = 0; i < fortran.size(); ++i) {
    const bool variable = fortran[i] == 'X' && (i == 0 || !IsLetter(fortran[i - 1])) &&
                          (i + 1 == fortran.size() || !IsLetter(fortran[i + 1]));
    out += variable ? name : std::string(1, fortran[i]);
  }
  return out;
}

bool Constant(const engine::FormulaTerm& t) { return t.column == 0 || t.function == 1; }

// The formula's pieces: "name =", then each term with its sign.
std::vector<std::string> FormulaPieces(const engine::Formula& f) {
  std::vector<std::string> pieces = {Label(f, f.y_column) + " ="};
  for (size_t k = 0; k < f.terms.size(); ++k) {
    const double c = k < f.coef.size() ? f.coef[k] : 0.0;
    std::string piece = k == 0 ? (std::signbit(c) ? "-" : "") : (std::signbit(c) ? "- " : "+ ");
    piece += Digits5(std::fabs(c));
    if (!Constant(f.terms[k])) piece += " " + TermText(f.terms[k], Label(f, f.terms[k].column));
    pieces.push_back(piece);
  }
  if (f.terms.empty()) pieces.push_back("0");
  return pieces;
}

std::vector<std::string> TitleLines(const engine::Formula& f) {
  std::vector<std::string> lines;
  std::string line;
  const std::vector<std::string> pieces = FormulaPieces(f);
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!line.empty() && line.size() + 1 + pieces[i].size() > kTitleWidth) {
      if (lines.size() + 1 == kTitleLines) {
        line += " ... (" + std::to_string(pieces.size() - i) + " more terms)";
        break;
      }
      lines.push_back(line);
      line = "   ";
    }
    line += (line.empty() || line == "   " ? "" : " ") + pieces[i];
  }
  lines.push_back(line);
  return lines;
}

struct Frame {
  double left, top, width, height;
};

class Panel {
 public:
  Panel(Svg* svg, const Frame& frame, Axis x, Axis y, const std::string& kind)
      : svg_(svg), f_(frame), x_(std::move(x)), y_(std::move(y)) {
    x_.pixel_lo = f_.left;
    x_.pixel_hi = f_.left + f_.width;
    y_.pixel_lo = f_.top + f_.height;
    y_.pixel_hi = f_.top;
    svg_->Open("g", "class=\"panel " + kind + "\" data-xmin=\"" + Exact(x_.lo) +
                        "\" data-xmax=\"" + Exact(x_.hi) + "\" data-ymin=\"" + Exact(y_.lo) +
                        "\" data-ymax=\"" + Exact(y_.hi) + "\" data-left=\"" + Num(f_.left) +
                        "\" data-top=\"" + Num(f_.top) + "\" data-width=\"" + Num(f_.width) +
                        "\" data-height=\"" + Num(f_.height) + "\"");
    clip_ = "clip" + std::to_string(svg_->NextId());
    svg_->Raw("    <clipPath id=\"" + clip_ + "\"><rect x=\"" + Num(f_.left) + "\" y=\"" +
              Num(f_.top) + "\" width=\"" + Num(f_.width) + "\" height=\"" +
              Num(f_.height) + "\"/></clipPath>\n");
  }

  double X(double v) const { return x_.Pixel(v); }
  double Y(double v) const { return y_.Pixel(v); }
  const std::string& clip() const { return clip_; }

  // The frame, the ticks (labelled where asked) and the axis titles.
  void Axes(bool x_labels, const std::string& x_title, const std::string& y_title, int font) {
    const std::string fs = std::to_string(font);
    svg_->Element("rect", "x=\"" + Num(f_.left) + "\" y=\"" + Num(f_.top) + "\" width=\"" +
                              Num(f_.width) + "\" height=\"" + Num(f_.height) +
                              "\" fill=\"none\" stroke=\"black\"");
    const double bottom = f_.top + f_.height;
    for (size_t i = 0; i < x_.ticks.size(); ++i) {
      const double px = X(x_.ticks[i]);
      svg_->Element("line", "x1=\"" + Num(px) + "\" y1=\"" + Num(bottom) + "\" x2=\"" + Num(px) +
                                "\" y2=\"" + Num(bottom + 4) + "\" stroke=\"black\"");
      if (x_labels)
        svg_->Text("x=\"" + Num(px) + "\" y=\"" + Num(bottom + 6 + font) + "\" font-size=\"" + fs +
                       "\" text-anchor=\"middle\"",
                   x_.labels[i]);
    }
    for (size_t i = 0; i < y_.ticks.size(); ++i) {
      const double py = Y(y_.ticks[i]);
      svg_->Element("line", "x1=\"" + Num(f_.left - 4) + "\" y1=\"" + Num(py) + "\" x2=\"" +
                                Num(f_.left) + "\" y2=\"" + Num(py) + "\" stroke=\"black\"");
      svg_->Text("x=\"" + Num(f_.left - 6) + "\" y=\"" + Num(py + font * 0.35) +
                     "\" font-size=\"" + fs + "\" text-anchor=\"end\"",
                 y_.labels[i]);
    }
    if (!x_title.empty())
      svg_->Text("x=\"" + Num(f_.left + f_.width / 2) + "\" y=\"" +
                     Num(bottom + 2 * font + 12) + "\" font-size=\"" + std::to_string(font + 1) +
                     "\" text-anchor=\"middle\"",
                 x_title);
    if (!y_title.empty()) {
      const double px = f_.left - YLabelWidth(font) - 12;
      const double py = f_.top + f_.height / 2;
      svg_->Text("x=\"" + Num(px) + "\" y=\"" + Num(py) + "\" font-size=\"" +
                     std::to_string(font + 1) + "\" text-anchor=\"middle\" transform=\"rotate(-90 " +
                     Num(px) + " " + Num(py) + ")\"",
                 y_title);
    }
  }

  // A dashed line between two points in data values, clipped to the frame.
  void Dashed(double x1, double y1, double x2, double y2) {
    svg_->Element("line", "x1=\"" + Num(X(x1)) + "\" y1=\"" + Num(Y(y1)) + "\" x2=\"" +
                              Num(X(x2)) + "\" y2=\"" + Num(Y(y2)) +
                              "\" stroke=\"black\" stroke-dasharray=\"6 4\" clip-path=\"url(#" +
                              clip_ + ")\"");
  }

  void Circle(double x, double y) {
    svg_->Element("circle", "class=\"point\" cx=\"" + Num(X(x)) + "\" cy=\"" + Num(Y(y)) +
                                "\" r=\"3\" fill=\"none\" stroke=\"black\"");
  }

  void Square(double x, double y) {
    svg_->Element("rect", "class=\"residual\" x=\"" + Num(X(x) - 2.5) + "\" y=\"" +
                              Num(Y(y) - 2.5) + "\" width=\"5\" height=\"5\" fill=\"black\"");
  }

  void Close() { svg_->Close("g"); }

 private:
  double YLabelWidth(int font) const {
    size_t longest = 0;
    for (const std::string& l : y_.labels) longest = std::max(longest, l.size());
    return static_cast<double>(longest) * font * 0.6;
  }
  // The full double, for a reader mapping pixels back.
  static std::string Exact(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
  }

  Svg* svg_;
  Frame f_;
  Axis x_, y_;
  std::string clip_;
};

std::vector<double> Fitted(const PlotData& d, size_t n) {
  int top = d.formula.y_column;
  for (int c : d.x_columns) top = std::max(top, c);
  std::vector<double> x(static_cast<size_t>(top) + 1, 0.0);
  std::vector<double> fit(n);
  for (size_t i = 0; i < n; ++i) {
    for (size_t k = 0; k < d.x_columns.size(); ++k)
      x[static_cast<size_t>(d.x_columns[k])] = d.x[k][i];
    fit[i] = engine::Inverse(d.formula.transform, engine::EvaluateFormula(d.formula, x));
  }
  return fit;
}

std::string Ordinal(size_t k) {
  const char* suffix = (k % 100 >= 11 && k % 100 <= 13) ? "th"
                       : k % 10 == 1                   ? "st"
                       : k % 10 == 2                   ? "nd"
                       : k % 10 == 3                   ? "rd"
                                                       : "th";
  return std::to_string(k) + suffix;
}

// The title block; returns its height.
double Title(Svg* svg, const PlotData& d, size_t stride) {
  const std::vector<std::string> lines = TitleLines(d.formula);
  double y = 22;
  for (const std::string& l : lines) {
    svg->Text("class=\"title\" x=\"20\" y=\"" + Num(y) + "\" font-size=\"13\"", l);
    y += 16;
  }
  char residual[32];
  std::snprintf(residual, sizeof residual, "%.5g", d.formula.residual);
  std::string sub = std::to_string(d.y.size()) + " points, " +
                    (d.formula.single ? "single" : "extended") + " precision, residual " +
                    residual;
  if (stride > 1) sub += "; every " + Ordinal(stride) + " point drawn";
  if (d.formula.transform != engine::Transform::kNone)
    sub += "; fitted as " + Label(d.formula, d.formula.y_column) + ", shown as " +
           Label(d.formula, DataY(d.formula));
  svg->Text("x=\"20\" y=\"" + Num(y) + "\" font-size=\"11\"", sub);
  return y + 8;
}

// The columns the formula's terms use.
std::set<int> UsedColumns(const engine::Formula& f) {
  std::set<int> used;
  for (const engine::FormulaTerm& t : f.terms)
    if (!Constant(t)) used.insert(t.column);
  return used;
}

void CurvePlot(Svg* svg, const PlotData& d, size_t k, double top, size_t stride) {
  const std::vector<double>& xs = d.x[k];
  const int column = d.x_columns[k];
  const size_t n = d.y.size();
  const std::vector<double> fit = Fitted(d, n);
  std::vector<double> residual(n);
  for (size_t i = 0; i < n; ++i) residual[i] = d.y[i] - fit[i];

  double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
  FiniteRange(xs, &xlo, &xhi);
  FiniteRange(d.y, &ylo, &yhi);
  // The curve over the data range.
  int top_column = d.formula.y_column;
  for (int c : d.x_columns) top_column = std::max(top_column, c);
  std::vector<double> at(static_cast<size_t>(top_column) + 1, 0.0);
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
  if (!FiniteRange(residual, &rlo, &rhi)) rlo = rhi = 0;
  rlo = std::fmin(rlo, 0.0);
  rhi = std::fmax(rhi, 0.0);

  const double left = 90, width = kWidth - left - 25;
  const double bottom_height = 120, gap = 12, axis_room = 48;
  const double main_height = kHeight - top - bottom_height - gap - axis_room;
  const Axis x_axis = MakeAxis(xlo, xhi, 0.03, 8);

  Panel main(svg, {left, top, width, main_height}, x_axis, MakeAxis(ylo, yhi, 0.05, 6), "fit");
  main.Axes(false, "", Label(d.formula, DataY(d.formula)), 11);
  // The curve, one polyline for each stretch where it is defined.
  std::string points;
  auto flush = [&] {
    if (!points.empty())
      svg->Element("polyline", "class=\"curve\" points=\"" + points +
                                   "\" fill=\"none\" stroke=\"black\" stroke-width=\"1.5\" "
                                   "clip-path=\"url(#" + main.clip() + ")\"");
    points.clear();
  };
  for (size_t s = 0; s < cx.size(); ++s) {
    if (!std::isfinite(cy[s])) {
      flush();
      continue;
    }
    // Far off the axis the pixel would be huge: hold it just beyond the frame.
    const double py = std::clamp(main.Y(cy[s]), top - main_height, top + 2 * main_height);
    if (!points.empty()) points += ' ';
    points += Num(main.X(cx[s]));
    points += ',';
    points += Num(py);
  }
  flush();
  for (size_t i = 0; i < n; i += stride) main.Circle(xs[i], d.y[i]);
  main.Close();

  Panel below(svg, {left, top + main_height + gap, width, bottom_height}, x_axis,
              MakeAxis(rlo, rhi, 0.1, 4), "residuals");
  below.Axes(true, Label(d.formula, column), "residual", 11);
  below.Dashed(x_axis.lo, 0.0, x_axis.hi, 0.0);
  for (size_t i = 0; i < n; i += stride)
    if (std::isfinite(residual[i])) below.Square(xs[i], residual[i]);
  below.Close();
}

void SeveralPlot(Svg* svg, const PlotData& d, double top, size_t stride) {
  const size_t n = d.y.size();
  const std::vector<double> fit = Fitted(d, n);
  std::vector<double> residual(n);
  for (size_t i = 0; i < n; ++i) residual[i] = d.y[i] - fit[i];
  double lo = 0, hi = 0, flo = 0, fhi = 0;
  FiniteRange(d.y, &lo, &hi);
  if (FiniteRange(fit, &flo, &fhi)) {
    lo = std::fmin(lo, flo);
    hi = std::fmax(hi, fhi);
  }
  double rlo = 0, rhi = 0;
  if (!FiniteRange(residual, &rlo, &rhi)) rlo = rhi = 0;
  rlo = std::fmin(rlo, 0.0);
  rhi = std::fmax(rhi, 0.0);

  // The fit against the data: a square panel on the left.
  const double avail = kHeight - top - 50;
  const double side = std::fmin(avail, 360.0);
  const Axis axis = MakeAxis(lo, hi, 0.04, 6);
  const std::string y_name = Label(d.formula, DataY(d.formula));
  Panel main(svg, {90, top + (avail - side) / 2, side, side}, axis, axis, "equality");
  main.Axes(true, y_name + " (data)", y_name + " (fit)", 11);
  main.Dashed(axis.lo, axis.lo, axis.hi, axis.hi);
  for (size_t i = 0; i < n; i += stride)
    if (std::isfinite(fit[i])) main.Circle(d.y[i], fit[i]);
  main.Close();

  // The residuals against each independent variable: small panels on the right.
  const size_t panels = d.x_columns.size();
  const size_t cols = panels <= 3 ? 1 : 2;
  const size_t rows = (panels + cols - 1) / cols;
  const double region_left = 90 + side + 30, region_width = kWidth - region_left - 10;
  const double cell_w = region_width / static_cast<double>(cols);
  const double cell_h = (kHeight - top - 10) / static_cast<double>(rows);
  const Axis r_axis = MakeAxis(rlo, rhi, 0.1, 3);
  for (size_t k = 0; k < panels; ++k) {
    const size_t row = k / cols, col = k % cols;
    double xlo = 0, xhi = 0;
    FiniteRange(d.x[k], &xlo, &xhi);
    const Frame frame{region_left + static_cast<double>(col) * cell_w + 62,
                      top + static_cast<double>(row) * cell_h + 4, cell_w - 72, cell_h - 40};
    const Axis x_axis = MakeAxis(xlo, xhi, 0.05, 3);
    Panel p(svg, frame, x_axis, r_axis, "residuals");
    p.Axes(true, Label(d.formula, d.x_columns[k]), col == 0 ? "residual" : "", 9);
    p.Dashed(x_axis.lo, 0.0, x_axis.hi, 0.0);
    for (size_t i = 0; i < n; i += stride)
      if (std::isfinite(residual[i])) p.Square(d.x[k][i], residual[i]);
    p.Close();
  }
}

}  // namespace

std::string FormulaText(const engine::Formula& f) {
  std::string text;
  for (const std::string& piece : FormulaPieces(f)) text += (text.empty() ? "" : " ") + piece;
  return text;
}

std::string PlotFit(const PlotData& d) {
  Svg svg(kWidth, kHeight);
  svg.Element("rect", "width=\"100%\" height=\"100%\" fill=\"white\"");
  const size_t stride = (d.y.size() + kMaxMarkers - 1) / kMaxMarkers;
  const double top = Title(&svg, d, stride < 1 ? 1 : stride) + 8;
  const std::set<int> used = UsedColumns(d.formula);
  size_t curve = d.x_columns.size();
  if (d.x_columns.size() == 1) curve = 0;
  if (used.size() == 1)
    for (size_t k = 0; k < d.x_columns.size(); ++k)
      if (d.x_columns[k] == *used.begin()) curve = k;
  if (curve < d.x_columns.size())
    CurvePlot(&svg, d, curve, top, std::max<size_t>(stride, 1));
  else
    SeveralPlot(&svg, d, top, std::max<size_t>(stride, 1));
  return svg.Finish();
}

}  // namespace velto::plot
