// SPDX-License-Identifier: MIT
// Test support for the extended path: a reader of the numeric lines of a
// text file straight into quadruple precision (libquadmath's strtoflt128),
// for the reference data sets, until the batch program's reader is used.
#ifndef VELTO_TESTS_ENGINE_QUAD_READER_H_
#define VELTO_TESTS_ENGINE_QUAD_READER_H_

#include <string>
#include <vector>

#include "engine/quad.h"
#include "engine/table_q.h"

namespace velto::engine {

// The decimal at the start of s as a quadruple value; *ok false when s does
// not start with a number.
Quad ParseQuad(const std::string& s, bool* ok);

// The points of a text: every line made only of numbers (blank or comma
// separated) with the most common count of numbers is a point; other lines
// are passed over. Columns 1..count.
TableQ NumericLines(const std::string& text);

}  // namespace velto::engine

#endif  // VELTO_TESTS_ENGINE_QUAD_READER_H_
