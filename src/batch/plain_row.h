// SPDX-License-Identifier: MIT
// The fast path of a table row: a line whose every field is a plain decimal
// number, its fields found in one pass over its bytes (each from a window
// of 16 bytes, or digits eight at a time for longer fields) and their
// values formed without the general scan.
//
// A plain field is an optional sign, digits with at most one point among
// them (one digit at least), and an optional exponent (E or e, an optional
// sign, one to three digits); fields stand apart at the delimiter, with no
// blanks and no quotes. ReadPlainRow gives true, with row[0..width) the
// values exactly as the general reading gives them (single precision: the
// interactive scanner's digit-by-digit value; extended: the text rounded
// once to quadruple precision, quad_number.h), when the line is width plain
// fields within the short path's reach (single: an exponent up to 38 and a
// finite value; extended: at most 19 significant digits and a decimal
// exponent within 48). Any other line gives false and leaves row[c]
// unchanged where field c is not plain: the general reading (data_reader.cc)
// then takes the line, with its rules and messages.
//
// ReadFreeRow is the same for a free-format line: width plain fields
// standing apart at blanks (a tab reads as one) and at most one separator
// (',', ':', '=', '#') among them, blanks before the first, blanks and
// separators after the last, and no other byte, read with the values and
// in the reach above: the values the free-format scanner and the
// conversion of its text give a line that it reads whole, with nothing to
// note. Any other line (fewer or more numbers, a repeat, a byte the
// cleaning drops, two separators in a row, ...) gives false, and the
// scanner reads it.
#ifndef VELTO_BATCH_PLAIN_ROW_H_
#define VELTO_BATCH_PLAIN_ROW_H_

#include <cstddef>
#include <string_view>

#include "engine/quad.h"

namespace velto::batch {

bool ReadPlainRow(std::string_view line, char delim, size_t width, float* row);
bool ReadPlainRow(std::string_view line, char delim, size_t width, engine::Quad* row);
bool ReadFreeRow(std::string_view line, size_t width, float* row);
bool ReadFreeRow(std::string_view line, size_t width, engine::Quad* row);

}  // namespace velto::batch

#endif  // VELTO_BATCH_PLAIN_ROW_H_
