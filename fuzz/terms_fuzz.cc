// SPDX-License-Identifier: MIT
// Fuzz target for the --terms parser: any list against a few shapes of
// data. A list is taken or refused with a message; every term taken is the
// constant or names an allowed independent column with a catalogue function
// or a power from -20 to 20, and no term comes twice.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/terms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: the number of columns and whether they are named; byte 1: the
  // dependent column; byte 2: the allowed columns (0: any); the rest: the list.
  if (size < 3) return 0;
  const int columns = 1 + data[0] % 12;
  const int y = 1 + data[1] % columns;
  std::vector<std::string> names(static_cast<size_t>(columns) + 1);
  if (data[0] & 0x80) {
    const char* some[] = {"T", "rate", "x", "ln P", "1", "X1", "", "x"};
    for (int c = 1; c <= columns; ++c) names[static_cast<size_t>(c)] = some[c % 8];
  }
  std::vector<int> allowed;
  for (int c = 1; c <= columns && c <= 8; ++c)
    if (data[2] & (1u << (c - 1))) allowed.push_back(c);
  const std::string list(reinterpret_cast<const char*>(data + 3), size - 3);

  std::vector<velto::engine::FormulaTerm> terms;
  std::string error;
  const bool ok = velto::batch::ParseTerms(list, columns, names, y, allowed, &terms, &error);
  if (!ok) {
    if (error.empty()) abort();
    return 0;
  }
  for (size_t i = 0; i < terms.size(); ++i) {
    const velto::engine::FormulaTerm& t = terms[i];
    if (t.column == 0) {
      if (t.function != 1) abort();
    } else {
      if (t.column < 1 || t.column > columns || t.column == y) abort();
      if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), t.column) == allowed.end())
        abort();
      if (t.function < 0 || t.function > 60) abort();
      if (t.function == 0 && (t.power < -20 || t.power > 20)) abort();
    }
    for (size_t j = 0; j < i; ++j)
      if (terms[j].column == t.column && terms[j].function == t.function &&
          (t.function != 0 || terms[j].power == t.power))
        abort();
  }
  return 0;
}
