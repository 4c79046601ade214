// SPDX-License-Identifier: MIT
// A picture of a fit as an SVG document of 800 x 600.
//
// One independent variable (the fit's only one, or the only one its terms
// use): the data and the fitted curve, evaluated at 600 points evenly over
// the data range and broken where the formula is undefined (not finite);
// below, on the same x axis, the residuals (data − fit, as the axis says)
// about the zero line. Several: the fitted value against the data value with
// the line of equality; beside it one small panel for each independent
// variable with the residuals against that variable. The curve, the line of
// equality and the zero lines are drawn over the points in vermilion on a
// white casing, so that they stand out from any number of points.
// A formula of a transformed y is drawn on the data's own scale, turned
// back (engine/transform.h).
//
// Points are drawn as plot/marks.h says: every point as a marker up to
// kMaxMarkers, a density rendering beyond, which the title says.
//
// Text is measured with the font's own metrics (plot/text_metrics.h): the
// title is the formula in mathematical notation (codegen/math_text.h),
// wrapped to the picture's width; axis titles too long for their axis end
// in "…"; tick labels are as many as fit without touching. No text leaves
// the picture or overlaps another text, a frame or a tick; a label that
// would is left out.
//
// A panel's data range and frame are written on its <g> element (data-xmin,
// data-xmax, data-ymin, data-ymax; data-left, data-top, data-width,
// data-height) so that a reader can map pixels back to values; markers carry
// class="point" or class="residual", density cells class="density", the
// curve's pieces class="curve".
#ifndef VELTO_PLOT_FIT_PLOT_H_
#define VELTO_PLOT_FIT_PLOT_H_

#include <string>
#include <vector>

#include "engine/formula.h"
#include "plot/marks.h"

namespace velto::plot {

struct PlotData {
  engine::Formula formula;                 // with its column names
  std::vector<int> x_columns;              // the fit's independent columns, ascending
  std::vector<std::vector<double>> x;      // x[k][i]: column x_columns[k] at point i
  std::vector<double> y;                   // the dependent column at point i, on
                                           // the data's own scale when the formula
                                           // fits a transform of it
};

// REQUIRES: x_columns not empty and holding every column the formula's
// terms use; x holding one column of values for each of x_columns, each as
// long as y (which may be empty: the panels are then drawn without points).
std::string PlotFit(const PlotData& d);

}  // namespace velto::plot

#endif  // VELTO_PLOT_FIT_PLOT_H_
