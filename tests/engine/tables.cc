// SPDX-License-Identifier: MIT
#include "engine/tables.h"

#include <gtest/gtest.h>

#include "support/nist_rows.h"

namespace velto::engine::testing {

namespace {

// Lays parsed rows out column by column, the form both table readers return and Automatic points
// into. The first row sets the width, so later rows need at least as many values. With 3 rows of
// 2, row 1 column 1 lands at 1 * 3 + 1 = 4.
Table FromRows(const std::vector<std::vector<float>>& rows) {
  Table t;
  t.points = static_cast<long>(rows.size());
  t.columns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  t.values.resize(static_cast<size_t>(t.points) * static_cast<size_t>(t.columns));
  for (long i = 0; i < t.points; ++i)
    for (int c = 0; c < t.columns; ++c)
      t.values[static_cast<size_t>(c * t.points + i)] = rows[static_cast<size_t>(i)][static_cast<size_t>(c)];
  return t;
}

}  // namespace

std::string Fixture(const std::string& name) { return velto::testing::FitFixture(name); }

Table NistTable(const std::string& name) { return FromRows(velto::testing::NistRows(name)); }

Table PlainTable(const std::string& name) {
  std::istringstream in(Fixture(name));
  std::vector<std::vector<float>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::vector<float> point;
    for (float v; row >> v;) point.push_back(v);
    // The eof test drops a line where reading stopped at something other than a number: "1 2
    // total" yields two values but no point. Trailing blanks still reach the end.
    if (!point.empty() && row.eof()) rows.push_back(point);
  }
  EXPECT_FALSE(rows.empty()) << name;
  return FromRows(rows);
}

// p is handed pointers into t.values, so t must stay alive and unresized while p is used. At least
// one point is needed, since each range starts from v[0].
Problem<float> Automatic(const Table& t, const std::vector<int>& xcols) {
  Problem<float> p;
  p.points = t.points;
  p.y = {t.column(0), 1};
  for (int c : xcols) {
    const float* v = t.column(c - 1);
    float lo = v[0], hi = v[0];
    for (long i = 1; i < t.points; ++i) {
      lo = v[i] < lo ? v[i] : lo;
      hi = v[i] > hi ? v[i] : hi;
    }
    p.x.push_back({c, {v, 1}, TrigChoice(SuitableFunctions(lo, hi), false)});
  }
  return p;
}

std::vector<std::string> RecordedRows(const std::string& text, const std::string& header) {
  std::vector<std::string> rows;
  size_t at = text.find(header);
  if (at == std::string::npos) return rows;
  at = text.find('\n', at) + 1;
  for (;;) {
    const size_t end = text.find('\n', at);
    // A blank line ends the table; a last line without a newline is left out.
    if (end == std::string::npos || end == at) break;
    rows.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return rows;
}

std::string Row(int n, Term t, const std::vector<float>& values) {
  char head[64];
  const std::string_view name = FUNNAM(t.function);
  // The precision stops the copy at 12 characters, so the view needs no closing null within them.
  std::snprintf(head, sizeof head, "%3d    X=X%d   %.12s", n, t.column, name.data());
  std::string row = head;
  for (float v : values) {
    char field[32];
    std::snprintf(field, sizeof field, " %12.5E", static_cast<double>(v));
    row += field;
  }
  return row;
}

}  // namespace velto::engine::testing
