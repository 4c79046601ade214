// SPDX-License-Identifier: MIT
// A column as the command line names it: a number from 1 (as the data file
// holds the columns) or a name from the header line of a table, matched
// exactly. A number wins over a name that is written the same.
// ResolveColumn: true with *column set, or false with *error the message
// ("unknown column ...", "... names more than one column").
#ifndef VELTO_BATCH_COLUMN_REF_H_
#define VELTO_BATCH_COLUMN_REF_H_

#include <string>
#include <vector>

namespace velto::batch {

// names[c] for c = 1..columns, empty strings where the file names none.
bool ResolveColumn(const std::string& spec, int columns, const std::vector<std::string>& names,
                   int* column, std::string* error);

}  // namespace velto::batch

#endif  // VELTO_BATCH_COLUMN_REF_H_
