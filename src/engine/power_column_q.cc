// SPDX-License-Identifier: MIT
#include "engine/power_column_q.h"

#include <algorithm>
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
  // The squares x^(2^l) for 0 < l < the width of the largest magnitude,
  // each a column over the points.
  int levels = 0;
  while ((top >> levels) != 0) ++levels;
  std::vector<Quad> squares(static_cast<size_t>(std::max(levels - 1, 0)) * count);
  auto level = [&](int l) -> const Quad* {
    return l == 0 ? x : &squares[static_cast<size_t>(l - 1) * count];
  };
  for (int l = 1; l < levels; ++l) {
    const Quad* from = level(l - 1);
    Quad* to = &squares[static_cast<size_t>(l - 1) * count];
    for (size_t p = 0; p < count; ++p) to[p] = MulQ(from[p], from[p]);
  }
  // Each magnitude m: IntPower's r = 1, then r *= x^(2^l) for each bit l
  // of m, lowest first; 1 times the first factor is that factor exactly.
  std::vector<std::vector<Quad>> products(magnitudes.size());
  std::vector<const Quad*> product(magnitudes.size());
  for (size_t q = 0; q < magnitudes.size(); ++q) {
    const unsigned m = magnitudes[q];
    int l = 0;
    while (((m >> l) & 1u) == 0) ++l;
    product[q] = level(l);
    for (++l; (m >> l) != 0; ++l) {
      if (((m >> l) & 1u) == 0) continue;
      std::vector<Quad>& r = products[q];
      const Quad* f = level(l);
      if (r.empty()) {
        r.resize(count);
        for (size_t p = 0; p < count; ++p) r[p] = MulQ(product[q][p], f[p]);
      } else {
        for (size_t p = 0; p < count; ++p) r[p] = MulQ(r[p], f[p]);
      }
      product[q] = r.data();
    }
  }
  for (size_t j = 0; j < npowers; ++j) {
    Quad* o = out[j];
    if (which[j] < 0) {
      std::fill(o, o + count, Quad(1));
    } else if (powers[j] > 0) {
      std::copy(product[static_cast<size_t>(which[j])], product[static_cast<size_t>(which[j])] + count, o);
    } else {
      const Quad* r = product[static_cast<size_t>(which[j])];
      for (size_t p = 0; p < count; ++p) o[p] = Quad(1) / r[p];
    }
  }
}

}  // namespace velto::engine
