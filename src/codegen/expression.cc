// SPDX-License-Identifier: MIT
#include "codegen/expression.h"

#include <cstdlib>

#include "codegen/cat.h"


namespace velto::codegen {

namespace {

// Recursive descent over the catalogue's names, FORTRAN precedence:
//   product := unary (('*' | '/') unary)*
//   unary   := '-' unary | power
//   power   := atom ('**' atom)?
//   atom    := 'X' | digits ['.'] | NAME '(' product ')' | '(' product ')'
class Parser {
 public:
  // Only a view is kept, so the text must outlive the parser; TermExpression holds the name in a
  // local for that reason.
  explicit Parser(std::string_view text) : s_(text) {}

  Expr Parse() { return Product(); }

 private:
  char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  // Consumes tok only when all of it matches and otherwise leaves pos_ alone, so callers can try
  // one alternative after another. Since pos_ moves only over matched characters, it never passes
  // the end, where substr would throw.
  bool Eat(std::string_view tok) {
    if (s_.substr(pos_, tok.size()) != tok) return false;
    pos_ += tok.size();
    return true;
  }

  Expr Product() {
    Expr left = Unary();
    // Folding each new operand into left makes the operators left-associative: 1./X*X becomes
    // Mul(Div(1., X), X), not a division by X*X.
    for (;;) {
      // "**" is a power, not a product.
      if (Peek() == '*' && s_.substr(pos_, 2) != "**") {
        ++pos_;
        left = Binary(Expr::Kind::kMul, std::move(left), Unary());
      } else if (Peek() == '/') {
        ++pos_;
        left = Binary(Expr::Kind::kDiv, std::move(left), Unary());
      } else {
        return left;
      }
    }
  }

  // The sign is taken before the power, so -X**2 becomes Neg(Pow(X, 2)), as FORTRAN reads it.
  Expr Unary() {
    if (Eat("-")) {
      Expr e;
      e.kind = Expr::Kind::kNeg;
      e.args.push_back(Unary());
      return e;
    }
    Expr base = Atom();
    // The exponent is a single atom. A quotient such as 1./2. must stand in parentheses, or the
    // division would apply to the finished power.
    if (Eat("**")) return Binary(Expr::Kind::kPow, std::move(base), Atom());
    return base;
  }

  Expr Atom() {
    Expr e;
    if (Eat("(")) {
      // Parentheses leave no node of their own. The grouping lives on in the shape of the tree,
      // and Print puts parentheses back by comparing binding strengths.
      e = Product();
      Eat(")");
      return e;
    }
    if (Peek() >= '0' && Peek() <= '9') {
      e.kind = Expr::Kind::kNum;
      while (Peek() >= '0' && Peek() <= '9') e.value = e.value * 10 + (s_[pos_++] - '0');
      e.real = Eat(".");
      return e;
    }
    for (std::string_view fn : {"ALOG", "EXP", "SIN", "COS"}) {
      if (Eat(fn)) {
        e.kind = Expr::Kind::kCall;
        e.name = fn;
        Eat("(");
        e.args.push_back(Product());
        Eat(")");
        return e;
      }
    }
    Eat("X");
    return e;  // kVar
  }

  static Expr Binary(Expr::Kind kind, Expr a, Expr b) {
    Expr e;
    e.kind = kind;
    e.args.push_back(std::move(a));
    e.args.push_back(std::move(b));
    return e;
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// An exponent as num/den: an integer, a quotient of two, either negated.
bool Rational(const Expr& e, int* num, int* den) {
  // The quotient is not reduced, and its sign always ends up in num: 1/(-3) gives num -1, den 3. A
  // quotient whose operands are themselves fractions is refused.
  switch (e.kind) {
    case Expr::Kind::kNum:
      *num = e.value;
      *den = 1;
      return true;
    case Expr::Kind::kNeg:
      if (!Rational(e.args[0], num, den)) return false;
      *num = -*num;
      return true;
    case Expr::Kind::kDiv: {
      int n1, d1, n2, d2;
      if (!Rational(e.args[0], &n1, &d1) || !Rational(e.args[1], &n2, &d2) || d1 != 1 ||
          d2 != 1)
        return false;
      *num = n2 < 0 ? -n1 : n1;
      *den = std::abs(n2);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

Expr TermExpression(const engine::FormulaTerm& t) {
  const std::string name = engine::TermName(t);
  return Parser(name).Parse();
}

std::string FortranName(const engine::FormulaTerm& t) {
  std::string name = engine::TermName(t);
  // Pads but never cuts: a name longer than 12 characters comes back whole.
  if (name.size() < 12) name.resize(12, ' ');
  return name;
}

std::string LowerCaseName(std::string_view fortran_name) {
  if (fortran_name == "ALOG") return "log";
  std::string s(fortran_name);
  // Shifts every character by the same distance, so the name may hold only the letters A to Z.
  for (char& ch : s) ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

std::string Parenthesised(const Printed& t, int min_prec) {
  return t.prec < min_prec ? Cat("(", t.s, ")") : t.s;
}

std::string ExprWriter::Write(const Expr& e, std::string_view var, int min_prec) const {
  return Parenthesised(Print(e, var), min_prec);
}

// Each case returns its text with the strength of its outermost operator, and the caller one level
// up decides on parentheses, since only it knows the context.
Printed ExprWriter::Print(const Expr& e, std::string_view var) const {
  switch (e.kind) {
    case Expr::Kind::kVar:
      // The caller's text is labelled an atom without being looked at, so it must be something
      // that needs no further parentheses where X stood.
      return {std::string(var), Printed::kAtom};
    case Expr::Kind::kNum:
      return {Number(e.value), Printed::kAtom};
    case Expr::Kind::kNeg:
      return {Cat("-", Parenthesised(Print(e.args[0], var), Printed::kUnary)), Printed::kUnary};
    case Expr::Kind::kMul:
    case Expr::Kind::kDiv: {
      // Left to right: the right operand of a product needs parentheses
      // when it is a product itself.
      const std::string a = Parenthesised(Print(e.args[0], var), Printed::kProduct);
      const std::string b = Parenthesised(Print(e.args[1], var), Printed::kUnary);
      return {a + std::string(e.kind == Expr::Kind::kMul ? Times() : Over()) + b,
              Printed::kProduct};
    }
    case Expr::Kind::kPow: {
      int num = 0, den = 1;
      Rational(e.args[1], &num, &den);
      // Demanding an atom puts a product or a negation used as base in parentheses, so a Power
      // override can append its operator directly to base.
      return Power(Parenthesised(Print(e.args[0], var), Printed::kAtom), num, den);
    }
    case Expr::Kind::kCall:
      return {Call(e.name, Print(e.args[0], var).s), Printed::kAtom};
  }
  return {};
}

}  // namespace velto::codegen
