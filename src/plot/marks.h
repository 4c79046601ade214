// SPDX-License-Identifier: MIT
// How a panel draws its points. Up to kMaxMarkers points each point is a
// marker, sized to the number of points n and the panel's area A: open
// circles for the data of radius sqrt(0.05 A / n), filled squares for
// residuals of side sqrt(0.12 A / n), held between 1 px and 3 px (circles)
// or 1 px and 5 px (squares). Together they cover at most about a sixth of
// the panel (unless held at the least size), so that a few points are plain
// to see and many do not fill the panel. Beyond that the panel is a density rendering: square
// cells of kCell px from the frame's top-left corner, every cell that holds
// a point drawn, shaded on a log scale from light grey (one point) to black
// (the panel's fullest cell), so that no group of points, however sparse or
// interleaved with others, is lost. Cells of one shade side by side in a row
// are one rectangle.
#ifndef VELTO_PLOT_MARKS_H_
#define VELTO_PLOT_MARKS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "plot/svg.h"

namespace velto::plot {

constexpr size_t kMaxMarkers = 10000;
constexpr int kCell = 4;

inline bool UseDensity(size_t n) { return n > kMaxMarkers; }

// A frame in whole pixels.
struct Frame {
  double left, top, width, height;
};

double CircleRadius(size_t n, const Frame& f);
double SquareSide(size_t n, const Frame& f);

enum class MarkKind { kCircle, kSquare };

// The points (px[i], py[i]), in pixels within frame (the non-finite ones
// left out), as markers of kind for n points, or as density cells when
// UseDensity(n). Markers carry class=cls; density cells class="density" and
// data-count, the number of points in each of their cells.
void DrawMarks(Svg* svg, const Frame& frame, const std::vector<double>& px,
               const std::vector<double>& py, MarkKind kind, const std::string& cls);

}  // namespace velto::plot

#endif  // VELTO_PLOT_MARKS_H_
