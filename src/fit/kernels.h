// Vector kernels over single-precision vectors with strides.
//
// Every vector argument points at its first element; element i (i = 1..n)
// of x with stride incx lies (i - 1) * incx places after it, so x spans
// 1 + (n - 1) * incx elements. Strides are 0 or positive. Elements are
// handled in increasing i. n = 0 does nothing at all and stores no result.
// Products and sums are formed in double and rounded to float when stored.
// No kernel reads or writes the program-wide data.
#ifndef VELTO_FIT_KERNELS_H_
#define VELTO_FIT_KERNELS_H_

#include <cstdint>

namespace velto {

// y(i) = x(i). With incx = 0 every y(i) gets x(1): arrays are cleared by
// copying one stored 0.0.
void VCOPY(const float* x, int incx, float* y, int incy, int n);

// *result = sum of x(i) * y(i), accumulated from 0 in double and rounded to
// float once.
void VDOT(float* result, const float* x, int incx, const float* y, int incy,
          int n);

// *result = (m - 1) * incx + 1, the storage position of the first element of
// largest magnitude: a later element replaces the maximum only when its
// magnitude is strictly greater (a NaN never does; a NaN first stays).
// REQUIRES: (n - 1) * incx + 1 <= 32767.
void VIMAX(int16_t* result, const float* x, int incx, int n);

// z(i) = a * x(i) + y(i), each rounded once; z may be y.
void VAXPY(float a, const float* x, int incx, const float* y, int incy,
           float* z, int incz, int n);

// Exchanges x(i) and y(i).
void VSWAP(float* x, int incx, float* y, int incy, int n);

}  // namespace velto

#endif  // VELTO_FIT_KERNELS_H_
