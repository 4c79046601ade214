// SPDX-License-Identifier: MIT
// An axis of a plot: the data range it shows, its ticks at round numbers
// (1, 2 or 5 times a power of ten) and their labels, and the map from data
// values to pixels.
#ifndef VELTO_PLOT_AXIS_H_
#define VELTO_PLOT_AXIS_H_

#include <string>
#include <vector>

namespace velto::plot {

struct Axis {
  double lo = 0.0, hi = 1.0;          // the data range shown
  double pixel_lo = 0.0, pixel_hi = 1.0;  // where lo and hi fall
  std::vector<double> ticks;          // inside lo..hi, ascending
  std::vector<std::string> labels;    // one a tick

  double Pixel(double v) const { return pixel_lo + (v - lo) / (hi - lo) * (pixel_hi - pixel_lo); }
};

// An axis over the finite values of lo..hi (which may be equal: then a
// range around them), widened by margin (a fraction of the span) on each
// side, with about target ticks.
// REQUIRES: lo <= hi, both finite.
Axis MakeAxis(double lo, double hi, double margin, int target);

// The range of the finite values of v, or false when none is.
bool FiniteRange(const std::vector<double>& v, double* lo, double* hi);

}  // namespace velto::plot

#endif  // VELTO_PLOT_AXIS_H_
