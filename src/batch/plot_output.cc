#include "batch/plot_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plot/fit_plot.h"

namespace velto::batch {

namespace {

std::vector<double> Column(const DataSet& data, int c) {
  const size_t i = static_cast<size_t>(c);
  std::vector<double> v;
  v.reserve(static_cast<size_t>(data.points));
  if (i < data.single.size() && !data.single[i].empty()) {
    for (float x : data.single[i]) v.push_back(static_cast<double>(x));
  } else {
    for (engine::Quad x : data.wide.col[i]) v.push_back(static_cast<double>(x));
  }
  return v;
}

}  // namespace

bool WritePlot(const std::string& path, const DataSet& data, const FitReport& report,
               std::string* error) {
  plot::PlotData d;
  d.formula = report.formula;
  d.x_columns = report.x_columns;
  for (int c : d.x_columns) d.x.push_back(Column(data, c));
  d.y = Column(data, report.data_y_column);  // the data's own scale
  const std::string svg = plot::PlotFit(d);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    *error = "--plot: cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(svg.data(), 1, svg.size(), f) == svg.size();
  const int saved = errno;
  if (std::fclose(f) != 0 || !written) {
    *error = "--plot: cannot write " + path + ": " + std::strerror(written ? errno : saved);
    return false;
  }
  return true;
}

}  // namespace velto::batch
