// A picture of a fit as an SVG document of 800 x 600, in black and white
// (markers and line styles, no colour needed).
//
// One independent variable (the fit's only one, or the only one its terms
// use): the data as open circles and the fitted curve as a solid line,
// evaluated at 600 points evenly over the data range and broken where the
// formula is undefined (not finite); below, on the same x axis, the
// residuals (data less fit) as filled squares about a dashed zero line.
// Several: the fitted value against the data value as open circles with
// the dashed line of equality; beside it one small panel for each
// independent variable with the residuals against that variable.
// Axes have ticks at round numbers and the column names as labels; the
// title is the formula with its coefficients to 5 significant digits,
// wrapped, and a line saying what was fitted. A formula of a transformed y
// is drawn on the data's own scale, turned back (engine/transform.h).
//
// Every point is drawn while there are at most kMaxMarkers; beyond that
// every k-th point, k the smallest that keeps to the limit, and the title
// says so. A panel's data range and frame are written on its <g> element
// (data-xmin, data-xmax, data-ymin, data-ymax; data-left, data-top,
// data-width, data-height) so that a reader can map pixels back to values;
// markers carry class="point", residual markers class="residual", the
// curve's pieces class="curve".
#ifndef VELTO_PLOT_FIT_PLOT_H_
#define VELTO_PLOT_FIT_PLOT_H_

#include <string>
#include <vector>

#include "engine/formula.h"

namespace velto::plot {

constexpr size_t kMaxMarkers = 10000;

struct PlotData {
  engine::Formula formula;                 // with its column names
  std::vector<int> x_columns;              // the fit's independent columns, ascending
  std::vector<std::vector<double>> x;      // x[k][i]: column x_columns[k] at point i
  std::vector<double> y;                   // the dependent column at point i, on
                                           // the data's own scale when the formula
                                           // fits a transform of it
};

// REQUIRES: x_columns not empty; x[k] and y of one length, at least 1.
std::string PlotFit(const PlotData& d);

// The formula as the title shows it: "name = c0 + c1 f1(col) ...", each
// coefficient to 5 significant digits, each term its catalogue name with X
// written as the column's name.
std::string FormulaText(const engine::Formula& f);

}  // namespace velto::plot

#endif  // VELTO_PLOT_FIT_PLOT_H_
