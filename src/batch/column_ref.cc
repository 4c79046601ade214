// SPDX-License-Identifier: MIT
#include "batch/column_ref.h"

#include <algorithm>

namespace velto::batch {

// Tries the text as a column number first, then searches the header names. A number outside the
// table is not yet an error, so a column headed 1995 can still be found by name. On failure
// *column is left untouched.
bool ResolveColumn(const std::string& spec, int columns, const std::vector<std::string>& names,
                   int* column, std::string* error) {
  const bool digits = !spec.empty() && spec.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    // Leading zeros go, but one digit always stays: "007" becomes "7", "000" becomes "0".
    const std::string trimmed = spec.substr(std::min(spec.find_first_not_of('0'), spec.size() - 1));
    // Nine digits fit an int, so stoi cannot throw.
    if (trimmed.size() <= 9) {
      const int c = std::stoi(trimmed);
      if (c >= 1 && c <= columns) {
        *column = c;
        return true;
      }
    }
  }
  int found = 0;
  for (int c = 1; c <= columns && static_cast<size_t>(c) < names.size(); ++c) {
    if (names[static_cast<size_t>(c)].empty() || names[static_cast<size_t>(c)] != spec) continue;
    if (found != 0) {
      *error = "the name " + spec + " names more than one column (" + std::to_string(found) +
               " and " + std::to_string(c) + "): give the number";
      return false;
    }
    found = c;
  }
  if (found != 0) {
    *column = found;
    return true;
  }
  *error = "unknown column " + spec + " (the data have " + std::to_string(columns) +
           (columns == 1 ? " column" : " columns") + ")";
  return false;
}

}  // namespace velto::batch
