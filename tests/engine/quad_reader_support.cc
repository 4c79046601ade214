// SPDX-License-Identifier: MIT
#include "engine/quad_reader.h"

#include <map>
#include <sstream>

#include "engine/quad_math.h"

namespace velto::engine {

Quad ParseQuad(const std::string& s, bool* ok) {
  char* end = nullptr;
  // Text after the number is accepted: 1.5abc gives 1.5.
  const Quad v = strtoflt128(s.c_str(), &end);
  *ok = end != s.c_str();
  return v;
}

TableQ NumericLines(const std::string& text) {
  std::vector<std::vector<Quad>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    for (char& ch : line)
      if (ch == ',' || ch == '\t' || ch == '\r') ch = ' ';
    std::istringstream words(line);
    std::string w;
    std::vector<Quad> row;
    bool numeric = true;
    while (words >> w) {
      char* end = nullptr;
      const Quad v = strtoflt128(w.c_str(), &end);
      // Unlike in ParseQuad, the whole word must be read: 12abc rejects its line.
      if (end == w.c_str() || *end != '\0') {
        numeric = false;
        break;
      }
      row.push_back(v);
    }
    // A blank line passes as numeric with no words; it must not vote for width 0.
    if (numeric && !row.empty()) rows.push_back(row);
  }
  std::map<size_t, int> counts;
  for (const auto& r : rows) ++counts[r.size()];
  size_t width = 0;
  int best = 0;
  // Widths ascend and only a higher count wins, so two rows of 2 and two of 3 give width 2.
  for (const auto& [w, k] : counts)
    if (k > best) best = k, width = w;
  TableQ t;
  // Entry 0 stays empty, as columns count from 1; without rows it is the only one.
  t.col.assign(width + 1, {});
  for (const auto& r : rows) {
    if (r.size() != width) continue;
    for (size_t c = 0; c < width; ++c) t.col[c + 1].push_back(r[c]);
    ++t.points;
  }
  return t;
}

}  // namespace velto::engine
