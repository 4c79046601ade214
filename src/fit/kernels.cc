/*
 * Copies, multiplies, scans, combines and exchanges strided float vectors in storage the caller
 * owns, each kernel in a single pass.
 */
#include "fit/kernels.h"

#include <cmath>

namespace velto {

void VCOPY(const float* x, int incx, float* y, int incy, int n) {
  for (int i = 0; i < n; ++i) y[i * incy] = x[i * incx];
}

void VDOT(float* result, const float* x, int incx, const float* y, int incy,
          int n) {
  // The early return leaves *result as it was, so a caller that may pass n = 0 must set it
  // beforehand.
  if (n <= 0) return;
  double s = 0.0;
  // The product of two floats is exact in double, so only the additions and the final conversion
  // round.
  for (int i = 0; i < n; ++i)
    s += static_cast<double>(x[i * incx]) * static_cast<double>(y[i * incy]);
  *result = static_cast<float>(s);
}

// Tracks the 0-based element m and converts it to a 1-based storage position at the end: m = 2
// with incx = 3 gives 7.
void VIMAX(int16_t* result, const float* x, int incx, int n) {
  if (n <= 0) return;
  int m = 0;
  float big = std::fabs(x[0]);
  for (int i = 1; i < n; ++i) {
    const float v = std::fabs(x[i * incx]);
    if (v > big) {
      big = v;
      m = i;
    }
  }
  *result = static_cast<int16_t>(m * incx + 1);
}

void VAXPY(float a, const float* x, int incx, const float* y, int incy,
           float* z, int incz, int n) {
  const double da = a;
  for (int i = 0; i < n; ++i)
    z[i * incz] = static_cast<float>(da * static_cast<double>(x[i * incx]) +
                                     static_cast<double>(y[i * incy]));
}

void VSWAP(float* x, int incx, float* y, int incy, int n) {
  for (int i = 0; i < n; ++i) {
    const float t = x[i * incx];
    x[i * incx] = y[i * incy];
    y[i * incy] = t;
  }
}

}  // namespace velto
