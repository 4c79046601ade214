// SPDX-License-Identifier: MIT
// Numbers as velto-fit writes them.
// Shortest(v): the shortest decimal that reads back as the same double
// (std::to_chars), "inf", "-inf" or "nan" for the others.
// Sci(v, digits): scientific notation with `digits` digits after the point
// and at least two exponent digits, 1.23450E+01, through the interactive
// program's formatter (halves away from zero), so that the two programs
// write the same characters for the same number; Sci(v, 5) in a field of 12
// is its 1PE12.5. An infinity is "Infinity" or "-Infinity", NaN "NaN".
#ifndef VELTO_BATCH_NUMBER_FORMAT_H_
#define VELTO_BATCH_NUMBER_FORMAT_H_

#include <string>

namespace velto::batch {

std::string Shortest(double v);
std::string Sci(double v, int digits);
// Sci right-aligned in a field of `width` characters.
std::string SciField(double v, int width, int digits);

}  // namespace velto::batch

#endif  // VELTO_BATCH_NUMBER_FORMAT_H_
