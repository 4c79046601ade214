// SPDX-License-Identifier: MIT
#include "engine/table_q.h"

namespace velto::engine {

RangeQ ColumnRangeQ(const TableQ& t, int c) {
  RangeQ r;
  bool any = false;
  for (const Quad v : t.col[static_cast<std::size_t>(c)]) {
    // Infinity minus itself is NaN, which compares unequal to 0.
    if (v != v || v - v != 0) {  // NaN or an infinity
      r.finite = false;
      continue;
    }
    // The first finite value replaces the initial 0; otherwise a column of 3 and 5 would report a
    // minimum of 0.
    if (!any || v < r.min) r.min = v;
    if (!any || v > r.max) r.max = v;
    any = true;
  }
  return r;
}

}  // namespace velto::engine
