// SPDX-License-Identifier: MIT
// The per-language writers behind WriteSource, and what they share: the
// formula's terms with their expressions, and the comment that opens every
// source.
#ifndef VELTO_CODEGEN_WRITERS_H_
#define VELTO_CODEGEN_WRITERS_H_

#include <string>
#include <vector>

#include "codegen/expression.h"
#include "codegen/identifier.h"
#include "codegen/source.h"
#include "engine/formula.h"

namespace velto::codegen {

// A term of the formula as the writers take it.
struct SourceTerm {
  engine::FormulaTerm term;
  bool constant = false;  // IsConstant(term)
  double coef = 0.0;      // rounded to float in single precision
  Expr expr;              // the term's expression; none for the constant
};

struct Source {
  const engine::Formula& f;
  const SourceFacts& facts;
  Names names;
  std::vector<SourceTerm> terms;
  // The opening comment's lines, of at most 66 characters unless a word is
  // longer; header text in them is printable UTF-8. Each writer makes them
  // safe for its comments (CommentSafe).
  std::vector<std::string> about;
};

std::string WriteF77(const Source& s);
std::string WriteF90(const Source& s);
std::string WriteC(const Source& s);
std::string WriteCpp(const Source& s);
std::string WritePython(const Source& s);
std::string WriteJs(const Source& s, bool classic);
std::string WriteR(const Source& s);
std::string WriteOctave(const Source& s);

// The statement that turns the sum f of a fit of a transformed y back to
// the data's own scale (engine/transform.h) in a language, or "" when the
// formula has no transform: exp, 10 to the power, the square or the
// reciprocal of f. The single-precision forms take f to double and round
// the result to single once.
enum class Syntax { kC, kCpp, kPython, kJs, kR, kOctave, kF90, kF77 };
std::string BackTransform(const Source& s, Syntax syntax);

// The argument list "a, b" (sep between the names).
std::string ArgumentList(const Names& n, const std::string& sep = ", ");
// Whether some term's expression holds a power whose exponent is a ratio
// (a real power: X**(1./3.)).
bool UsesRealPower(const Source& s);
// Whether some term's expression calls the FORTRAN intrinsic fortran_name.
bool UsesCall(const Source& s, std::string_view fortran_name);

}  // namespace velto::codegen

#endif  // VELTO_CODEGEN_WRITERS_H_
