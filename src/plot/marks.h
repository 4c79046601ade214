// How a panel draws its points. Up to kMaxMarkers points each point is a
// marker, sized to the number of points: open circles for the data of radius
// 50/sqrt(n) px, filled squares for residuals of side 90/sqrt(n) px, each
// held between a least and a greatest size (3 px and 1 px for circles, 5 px
// and 1.5 px for squares), so that a few points are plain to see and many do
// not fill the panel. Beyond that the panel is a density rendering: square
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

double CircleRadius(size_t n);
double SquareSide(size_t n);

// A frame in whole pixels.
struct Frame {
  double left, top, width, height;
};

enum class MarkKind { kCircle, kSquare };

// The points (px[i], py[i]), in pixels within frame (the non-finite ones
// left out), as markers of kind for n points, or as density cells when
// UseDensity(n). Markers carry class=cls; density cells class="density" and
// data-count, the number of points in each of their cells.
void DrawMarks(Svg* svg, const Frame& frame, const std::vector<double>& px,
               const std::vector<double>& py, MarkKind kind, const std::string& cls);

}  // namespace velto::plot

#endif  // VELTO_PLOT_MARKS_H_
