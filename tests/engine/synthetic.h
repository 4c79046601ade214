// SPDX-License-Identifier: MIT
// A synthetic table for the engine's large selections: n points of y and
// eight variables, each variable in 0.5..20 (so all of functions 1 to 40
// suit it and the sines do not), y a smooth sum of functions of every
// variable with a little noise. The same bits on every machine: the values
// come from a fixed 64-bit generator and are formed in double, each rounded
// to float once.
#ifndef VELTO_TESTS_ENGINE_SYNTHETIC_H_
#define VELTO_TESTS_ENGINE_SYNTHETIC_H_

#include <cmath>
#include <cstdint>
#include <vector>

namespace velto::engine::testing {

constexpr int kSyntheticVars = 8;

// Column-major: values[c * points + i] is column c (0 = y, 1..8 the
// variables) at point i.
struct Synthetic {
  long points = 0;
  std::vector<float> values;
  const float* column(int c) const { return values.data() + static_cast<long>(c) * points; }
};

inline Synthetic MakeSynthetic(long points, uint64_t seed = 1) {
  Synthetic t;
  t.points = points;
  t.values.resize(static_cast<size_t>(points) * (kSyntheticVars + 1));
  uint64_t state = seed;
  // splitmix64: a uniform double in [0, 1).
  auto uniform = [&state] {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  };
  for (long i = 0; i < points; ++i) {
    double y = 120.0;
    for (int j = 1; j <= kSyntheticVars; ++j) {
      const float x = static_cast<float>(0.5 + 19.5 * uniform());
      t.values[static_cast<size_t>(j * points + i)] = x;
      const double d = x;
      y += (j % 3 == 0 ? 2.5 * std::sqrt(d) : -1.5 * std::log(d)) + 0.02 * j * d +
           (j % 2 == 0 ? 8.0 * std::exp(-d) : 30.0 / (d + 1.0));
    }
    y += 0.05 * (uniform() - 0.5);
    t.values[static_cast<size_t>(i)] = static_cast<float>(y);
  }
  return t;
}

}  // namespace velto::engine::testing

#endif  // VELTO_TESTS_ENGINE_SYNTHETIC_H_
