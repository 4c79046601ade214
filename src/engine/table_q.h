// SPDX-License-Identifier: MIT
// A data table in quadruple precision, column by column, as the batch
// program's extended path holds it: any number of points, any number of
// columns, numbered from 1 as in the data file.
//
// col[c] holds the values of column c for points 0..points-1; col[0] is
// unused. A column the caller does not need may be left empty ("not held"),
// so a reader can keep only the model's columns of a wide file. Every held
// column has exactly `points` values (REQUIRES, checked by the fitting and
// selection routines, which refuse a table that breaks it).
//
// ColumnRangeQ: the smallest and largest value of a held column, and
// whether every value is finite (min and max are then of the finite values
// only; with no finite value they are 0).
#ifndef VELTO_ENGINE_TABLE_Q_H_
#define VELTO_ENGINE_TABLE_Q_H_

#include <cstddef>
#include <vector>

#include "engine/quad.h"

namespace velto::engine {

struct TableQ {
  long long points = 0;                // points in every held column
  std::vector<std::vector<Quad>> col;  // col[c], c = 1..; empty: not held

  int ncols() const { return col.empty() ? 0 : static_cast<int>(col.size()) - 1; }
  bool Holds(int c) const {
    return c >= 1 && c <= ncols() &&
           static_cast<long long>(col[static_cast<std::size_t>(c)].size()) == points &&
           points > 0;
  }
};

struct RangeQ {
  Quad min = 0;
  Quad max = 0;
  bool finite = true;
};

// REQUIRES: t.Holds(c).
RangeQ ColumnRangeQ(const TableQ& t, int c);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_TABLE_Q_H_
