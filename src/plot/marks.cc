// SPDX-License-Identifier: MIT
#include "plot/marks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velto::plot {

namespace {

// A shade of grey for count of a cell whose fullest holds most: #b4b4b4 for
// one point, black for most.
int Grey(uint32_t count, uint32_t most) {
  // With at most one point in a cell, log(most) is 0 and the division below would be 0/0, so these
  // cells are simply black.
  if (most <= 1) return 0;
  // The count must be at least 1, which DrawDensity ensures by skipping empty cells. For 10 points
  // where the fullest cell holds 100, t is 0.5 and the grey 90, written #5a5a5a.
  const double t = std::log(static_cast<double>(count)) / std::log(static_cast<double>(most));
  return static_cast<int>(std::lround(180.0 * (1.0 - t)));
}

std::string Hex(int grey) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "#";
  for (int k = 0; k < 3; ++k) {
    // Two hex digits are enough because Grey stays within 0 to 180; the same pair serves red,
    // green and blue.
    out.push_back(digits[grey / 16]);
    out.push_back(digits[grey % 16]);
  }
  return out;
}

void DrawDensity(Svg* svg, const Frame& f, const std::vector<double>& px,
                 const std::vector<double>& py) {
  // Rounded up so that a last, partial cell covers the remainder: a width of 10 gives 3 columns,
  // the third only 2 px wide.
  const int cols = std::max(1, static_cast<int>(std::ceil(f.width / kCell)));
  const int rows = std::max(1, static_cast<int>(std::ceil(f.height / kCell)));
  std::vector<uint32_t> count(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
  for (size_t i = 0; i < px.size(); ++i) {
    if (!std::isfinite(px[i]) || !std::isfinite(py[i])) continue;
    // A point exactly on the right or bottom edge falls one past the last cell (400 / 4 = 100 of
    // 100 columns); the clamp puts it in the border cell, index 99, and keeps the index within
    // count.
    const int c = std::clamp(static_cast<int>(std::floor((px[i] - f.left) / kCell)), 0, cols - 1);
    const int r = std::clamp(static_cast<int>(std::floor((py[i] - f.top) / kCell)), 0, rows - 1);
    ++count[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)];
  }
  const uint32_t most = *std::max_element(count.begin(), count.end());
  for (int r = 0; r < rows; ++r) {
    const uint32_t* row = &count[static_cast<size_t>(r) * static_cast<size_t>(cols)];
    for (int c = 0; c < cols;) {
      if (row[c] == 0) {
        ++c;
        continue;
      }
      // Runs are joined by shade, not by count, so cells of different counts can share a
      // rectangle; that is why each count is listed.
      const int grey = Grey(row[c], most);
      int end = c + 1;
      while (end < cols && row[end] != 0 && Grey(row[end], most) == grey) ++end;
      // The counts of the run's cells, for a reader of the picture.
      std::string counts = std::to_string(row[c]);
      for (int k = c + 1; k < end; ++k) {
        counts.push_back(' ');
        counts += std::to_string(row[k]);
      }
      const double x = f.left + c * kCell, y = f.top + r * kCell;
      // The last column and row are cut at the frame, so no rectangle reaches past it.
      const double w = std::fmin(static_cast<double>((end - c) * kCell), f.left + f.width - x);
      const double h = std::fmin(static_cast<double>(kCell), f.top + f.height - y);
      svg->Element("rect", "class=\"density\" x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" +
                               Num(w) + "\" height=\"" + Num(h) + "\" fill=\"" + Hex(grey) +
                               "\" data-count=\"" + counts + "\"");
      // end is at least c + 1, so the scan moves on, and the cell there is empty, of another shade
      // or past the row.
      c = end;
    }
  }
}

}  // namespace

double CircleRadius(size_t n, const Frame& f) {
  // On a 400 x 300 panel, 1000 points give sqrt(6), about 2.45 px; 10 points would give 24.5 and
  // are held at 3. No points count as one, which avoids dividing by zero.
  return std::clamp(
      std::sqrt(0.05 * f.width * f.height / static_cast<double>(std::max<size_t>(n, 1))), 1.0, 3.0);
}

double SquareSide(size_t n, const Frame& f) {
  return std::clamp(
      std::sqrt(0.12 * f.width * f.height / static_cast<double>(std::max<size_t>(n, 1))), 1.0, 5.0);
}

void DrawMarks(Svg* svg, const Frame& frame, const std::vector<double>& px,
               const std::vector<double>& py, MarkKind kind, const std::string& cls) {
  // Non-finite points count here too, towards both the choice of density and the marker size. py
  // must be as long as px, as it is read by the same index.
  const size_t n = px.size();
  if (UseDensity(n)) {
    DrawDensity(svg, frame, px, py);
    return;
  }
  if (kind == MarkKind::kCircle) {
    const std::string r = Num(CircleRadius(n, frame));
    // Half the radius, at most 1 px, so that the smallest circles stay open: radius 1 gets a 0.5
    // px line.
    const std::string width = Num(std::fmin(1.0, CircleRadius(n, frame) / 2));
    svg->Open("g", "fill=\"none\" stroke=\"#333333\" stroke-width=\"" + width + "\"");
    for (size_t i = 0; i < n; ++i)
      if (std::isfinite(px[i]) && std::isfinite(py[i]))
        svg->Element("circle", "class=\"" + cls + "\" cx=\"" + Num(px[i]) + "\" cy=\"" +
                                   Num(py[i]) + "\" r=\"" + r + "\"");
    svg->Close("g");
    return;
  }
  // Kept as a number as well as text, since half of it is taken off each point to centre the
  // square there.
  const double side = SquareSide(n, frame);
  const std::string s = Num(side);
  svg->Open("g", "fill=\"#333333\"");
  for (size_t i = 0; i < n; ++i)
    if (std::isfinite(px[i]) && std::isfinite(py[i]))
      svg->Element("rect", "class=\"" + cls + "\" x=\"" + Num(px[i] - side / 2) + "\" y=\"" +
                               Num(py[i] - side / 2) + "\" width=\"" + s + "\" height=\"" + s +
                               "\"");
  svg->Close("g");
}

}  // namespace velto::plot
