#include "fit/simeq.h"

#include <cmath>

#include "fit/kernels.h"

namespace velto {

namespace {

// Written so that a NaN counts as too small.
bool TooSmall(float p) { return !(std::fabs(p) >= kPivotTol); }

}  // namespace

void SIMEQ(float* a, float* b, float* x, int16_t* solwk, int n, int16_t* ierr) {
  *ierr = 0;
  if (n < 1) {
    *ierr = 1;
    return;
  }
  if (n == 1) {
    if (TooSmall(a[0])) {
      *ierr = 2;
      return;
    }
    x[0] = static_cast<float>(static_cast<double>(b[0]) / static_cast<double>(a[0]));
    return;
  }
  for (int k = 1; k <= n; ++k) solwk[k - 1] = static_cast<int16_t>(k);

  // Transpose in place, so that each equation is a run of n values: from
  // here on e(r, c), element r of equation c, is a[(c - 1) * n + r - 1].
  for (int i = 1; i < n; ++i)
    VSWAP(a + (i * n + i - 1), n, a + ((i - 1) * n + i), 1, n - i);
  auto e = [a, n](int r, int c) -> float& { return a[(c - 1) * n + r - 1]; };

  for (int k = 1; k < n; ++k) {
    // Positions below k hold exact zeros, so one search over equations
    // k..n finds the largest remaining coefficient; ties go to the lowest
    // equation, then the lowest position.
    int16_t where = 1;
    VIMAX(&where, &e(1, k), 1, n * (n - k + 1));
    const int q = (where - 1) / n + k;
    const int r = where - (q - k) * n;
    if (TooSmall(e(r, q))) {
      *ierr = 2;
      return;
    }
    if (q != k) {
      const float t = b[k - 1];
      b[k - 1] = b[q - 1];
      b[q - 1] = t;
      VSWAP(&e(1, k), 1, &e(1, q), 1, n);
    }
    if (r != k) {
      const int16_t t = solwk[k - 1];
      solwk[k - 1] = solwk[r - 1];
      solwk[r - 1] = t;
      VSWAP(&e(k, 1), n, &e(r, 1), n, n);
    }
    const double pivot = e(k, k);
    for (int i = k + 1; i <= n; ++i) {
      const double t = static_cast<double>(e(k, i)) / pivot;
      if (std::fabs(t) >= static_cast<double>(kPivotTol)) {
        const float tf = static_cast<float>(t);
        b[i - 1] = static_cast<float>(static_cast<double>(b[i - 1]) -
                                      static_cast<double>(b[k - 1]) * static_cast<double>(tf));
        VAXPY(-tf, &e(k + 1, k), 1, &e(k + 1, i), 1, &e(k + 1, i), 1, n - k);
      }
      e(k, i) = 0.0f;
    }
  }
  if (TooSmall(e(n, n))) {
    *ierr = 2;
    return;
  }

  // Back substitution in pivot order, then each value to its unknown.
  x[n - 1] = static_cast<float>(static_cast<double>(b[n - 1]) / static_cast<double>(e(n, n)));
  for (int m = n - 1; m >= 1; --m) {
    float s = 0.0f;
    VDOT(&s, &e(m + 1, m), 1, x + m, 1, n - m);
    x[m - 1] = static_cast<float>((static_cast<double>(b[m - 1]) - static_cast<double>(s)) /
                                  static_cast<double>(e(m, m)));
  }
  VCOPY(x, 1, b, 1, n);
  for (int i = 1; i <= n; ++i) x[solwk[i - 1] - 1] = b[i - 1];
}

}  // namespace velto
