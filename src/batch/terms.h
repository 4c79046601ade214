// SPDX-License-Identifier: MIT
// The terms of a manual model (--terms) and the names reports give terms.
//
// A list is comma-separated terms: 1 (the constant) or COL:F, COL a column
// (column_ref.h) and F a catalogue number 1..60, a catalogue name as the
// menu writes it (case and blanks do not matter: alog(x) is ALOG(X)), or an
// integer power X**k, k from -20 to 20, written X**k or X**(k). A power the
// catalogue holds (X**-3 is "X**(-3)", function 13) is that function; the
// others are power terms (function 0). COL:1 is the constant.
// ParseTerms: true with *terms in the order written, or false with *error
// the message: a term that cannot be read, a column that is the dependent
// one, a column outside `allowed` (when that is not empty), a term or the
// constant given twice.
// CheckSuitable: false with *error naming the first term whose function
// the catalogue's range rules refuse for its column's range.
#ifndef VELTO_BATCH_TERMS_H_
#define VELTO_BATCH_TERMS_H_

#include <string>
#include <vector>

#include "batch/data_reader.h"
#include "engine/formula.h"

namespace velto::batch {

bool ParseTerms(const std::string& list, int columns, const std::vector<std::string>& names,
                int y_column, const std::vector<int>& allowed,
                std::vector<engine::FormulaTerm>* terms, std::string* error);

// The term as --terms writes it, for messages: 1, or COL:NAME.
std::string TermText(const engine::FormulaTerm& t, const DataSet& data);

// Whether the term suits the range lo..hi of its column: in single
// precision a catalogue function by the catalogue's rule on the single
// values (SUIT, as the interactive program decides); otherwise the rule of
// SuitTermQ (engine/quad.h) on the range as it is.
bool Suits(const engine::FormulaTerm& t, engine::Quad lo, engine::Quad hi, Precision p);

bool CheckSuitable(const std::vector<engine::FormulaTerm>& terms, const DataSet& data, Precision p,
                   std::string* error);

}  // namespace velto::batch

#endif  // VELTO_BATCH_TERMS_H_
