// SPDX-License-Identifier: MIT
// x**k for an integer k by repeated squaring, in any arithmetic: the
// products in one fixed order (1/x**|k| for k < 0, so 0**(-k) is an
// infinity), the same for every caller of one type.
#ifndef VELTO_ENGINE_INT_POWER_H_
#define VELTO_ENGINE_INT_POWER_H_

namespace velto::engine {

template <class T>
inline T IntPower(T x, int k) {
  unsigned e = k < 0 ? static_cast<unsigned>(-k) : static_cast<unsigned>(k);
  T r = 1;
  T b = x;
  while (e != 0) {
    if (e & 1u) r *= b;
    e >>= 1;
    if (e != 0) b *= b;
  }
  return k < 0 ? 1 / r : r;
}

}  // namespace velto::engine

#endif  // VELTO_ENGINE_INT_POWER_H_
