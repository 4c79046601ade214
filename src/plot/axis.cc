// SPDX-License-Identifier: MIT
#include "plot/axis.h"

#include <cmath>
#include <cstdio>

namespace velto::plot {

namespace {

// The round step nearest to span / target.
double NiceStep(double span, int target) {
  const double raw = span / target;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / power;
  const double nice = f < 1.5 ? 1.0 : f < 3.5 ? 2.0 : f < 7.5 ? 5.0 : 10.0;
  return nice * power;
}

// The tick value in as few digits as its step needs: fixed notation for
// magnitudes from 1e-4 to 1e6, else scientific.
std::string TickLabel(double v, double step, double magnitude) {
  char buf[40];
  if (v == 0.0) return "0";
  if (magnitude >= 1e-4 && magnitude < 1e6) {
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  } else {
    // Enough digits to tell neighbouring ticks apart.
    const int digits = static_cast<int>(std::ceil(std::log10(magnitude / step) - 1e-9));
    std::snprintf(buf, sizeof buf, "%.*e", digits < 0 ? 0 : digits, v);
  }
  return buf;
}

}  // namespace

bool FiniteRange(const std::vector<double>& v, double* lo, double* hi) {
  bool any = false;
  for (double x : v) {
    if (!std::isfinite(x)) continue;
    if (!any || x < *lo) *lo = x;
    if (!any || x > *hi) *hi = x;
    any = true;
  }
  return any;
}

Axis MakeAxis(double lo, double hi, double margin, int target) {
  Axis a;
  if (!(hi > lo)) {
    const double half = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
    lo -= half;
    hi += half;
  }
  const double pad = (hi - lo) * margin;
  a.lo = lo - pad;
  a.hi = hi + pad;
  const double step = NiceStep(a.hi - a.lo, target);
  const double magnitude = std::fmax(std::fabs(a.lo), std::fabs(a.hi));
  const double first = std::ceil(a.lo / step - 1e-9);
  const double last = std::floor(a.hi / step + 1e-9);
  for (double k = first; k <= last; k += 1.0) {
    const double v = k == 0.0 ? 0.0 : k * step;
    a.ticks.push_back(v);
    a.labels.push_back(TickLabel(v, step, magnitude));
  }
  return a;
}

}  // namespace velto::plot
