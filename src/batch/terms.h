// The terms of a manual model (--terms) and the names reports give terms.
//
// A list is comma-separated terms: 1 (the constant) or COL:F, COL a column
// (column_spec.h) and F a catalogue number 1..60, a catalogue name as the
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

// The name of a term's function: the catalogue's, without its padding
// ("ALOG(X)"), or X**k for a power term.
std::string FunctionName(const engine::FormulaTerm& t);

// The term as --terms writes it, for messages: 1, or COL:NAME.
std::string TermText(const engine::FormulaTerm& t, const DataSet& data);

// Whether function n (1..60) suits the range lo..hi of a column: in single
// precision the catalogue's rule on the single values; in extended
// precision the same rule on the range rounded outwards to single values,
// so that a range it admits holds the true one. A power term X**k suits
// a range when no value is 0 for k < 0, and when the largest magnitude
// raised to k stays finite in double precision for k > 0.
bool Suits(const engine::FormulaTerm& t, engine::Quad lo, engine::Quad hi, Precision p);

bool CheckSuitable(const std::vector<engine::FormulaTerm>& terms, const DataSet& data,
                   Precision p, std::string* error);

}  // namespace velto::batch

#endif  // VELTO_BATCH_TERMS_H_
