// SPDX-License-Identifier: MIT
#include "engine/power_column_q.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/quad.h"

namespace velto::engine {

void IntPowersQ(const Quad* x, size_t count, const int* powers, size_t npowers, Quad* const* out) {
  // The distinct magnitudes |k| > 0 and, for each power, which one it takes.
  std::vector<unsigned> magnitudes;
  std::vector<int> which(npowers, -1);
  unsigned top = 0;
  for (size_t j = 0; j < npowers; ++j) {
    const unsigned m = powers[j] < 0 ? static_cast<unsigned>(-powers[j])
                                     : static_cast<unsigned>(powers[j]);
    if (m == 0) continue;
    top = std::max(top, m);
    const auto at = std::find(magnitudes.begin(), magnitudes.end(), m);
    which[j] = static_cast<int>(at - magnitudes.begin());
    if (at == magnitudes.end()) magnitudes.push_back(m);
  }
  // The squares x^(2^l) for l below the width of the largest magnitude.
  int levels = 0;
  while ((top >> levels) != 0) ++levels;
  constexpr int kMaxLevels = 5;  // |k| <= 20 < 2^5
  std::array<Quad, kMaxLevels> sq{};
  std::vector<Quad> product(magnitudes.size());
  for (size_t p = 0; p < count; ++p) {
    sq[0] = x[p];
    for (int l = 1; l < levels && l < kMaxLevels; ++l) sq[static_cast<size_t>(l)] = MulQ(sq[static_cast<size_t>(l - 1)], sq[static_cast<size_t>(l - 1)]);
    for (size_t q = 0; q < magnitudes.size(); ++q) {
      // IntPower's r = 1, then r *= x^(2^l) for each bit l of m, lowest
      // first; 1 times the first factor is that factor exactly.
      const unsigned m = magnitudes[q];
      int l = 0;
      while (((m >> l) & 1u) == 0) ++l;
      Quad r = sq[static_cast<size_t>(l)];
      for (++l; (m >> l) != 0; ++l)
        if (((m >> l) & 1u) != 0) r = MulQ(r, sq[static_cast<size_t>(l)]);
      product[q] = r;
    }
    for (size_t j = 0; j < npowers; ++j) {
      if (which[j] < 0) {
        out[j][p] = 1;
        continue;
      }
      const Quad r = product[static_cast<size_t>(which[j])];
      out[j][p] = powers[j] < 0 ? Quad(1) / r : r;
    }
  }
}

}  // namespace velto::engine
