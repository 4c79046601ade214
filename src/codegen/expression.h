// SPDX-License-Identifier: MIT
// A term's function as an expression tree, and the writer that prints one in
// a language.
//
// Every catalogue name is a FORTRAN expression in X (engine/catalogue.h), and
// the written code uses that expression, translated: the same operations in
// the same order, so that a value outside the data range is undefined exactly
// where the fit's own evaluation finds it undefined. TermExpression parses the
// name (or builds X**power for a power beyond the catalogue); an ExprWriter
// prints it, each language overriding how it writes numbers, powers, calls
// and the two multiplicative operators.
#ifndef VELTO_CODEGEN_EXPRESSION_H_
#define VELTO_CODEGEN_EXPRESSION_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/formula.h"

namespace velto::codegen {

struct Expr {
  enum class Kind { kVar, kNum, kNeg, kMul, kDiv, kPow, kCall };
  Kind kind = Kind::kVar;
  int value = 0;           // kNum: the integer value ("2" or "2.")
  bool real = false;       // kNum: written with a point
  std::string name;        // kCall: ALOG, EXP, SIN or COS
  std::vector<Expr> args;  // kNeg, kCall: one; kMul, kDiv, kPow: two
};

// The expression of a term that is not the constant: engine::TermName
// parsed.
// REQUIRES: t.function in 0..60, not 1.
Expr TermExpression(const engine::FormulaTerm& t);

// The FORTRAN 77 text of a term's function, as the interactive program
// writes it: engine::TermName (the one namer of terms), blank-padded to 12
// characters.
std::string FortranName(const engine::FormulaTerm& t);

// The lower-case name of a FORTRAN intrinsic as C, Fortran 90 and the
// scripting languages call it: ALOG is "log", EXP "exp", SIN "sin", COS
// "cos".
std::string LowerCaseName(std::string_view fortran_name);

// Printed text with the binding strength of its outermost operator.
struct Printed {
  enum Prec { kProduct = 2, kUnary = 3, kPower = 4, kAtom = 5 };
  std::string s;
  int prec = kAtom;
};

class ExprWriter {
 public:
  virtual ~ExprWriter() = default;

  // e with var standing for X; parenthesised where its outermost operator
  // binds less tightly than min_prec.
  std::string Write(const Expr& e, std::string_view var, int min_prec = 0) const;

 protected:
  // A number in an operand (not an exponent): "1." of EXP(1./X), "2." of
  // SIN(2.*X).
  virtual std::string Number(int value) const = 0;
  // base**(num/den), den 1 for an integer power; base is an atom.
  virtual Printed Power(const std::string& base, int num, int den) const = 0;
  // ALOG, EXP, SIN or COS of arg (already printed, needing no parentheses).
  virtual std::string Call(std::string_view fortran_name, const std::string& arg) const = 0;
  virtual std::string_view Times() const { return " * "; }
  virtual std::string_view Over() const { return " / "; }

 private:
  Printed Print(const Expr& e, std::string_view var) const;
};

// Parenthesises t when it binds less tightly than min_prec.
std::string Parenthesised(const Printed& t, int min_prec);

}  // namespace velto::codegen

#endif  // VELTO_CODEGEN_EXPRESSION_H_
