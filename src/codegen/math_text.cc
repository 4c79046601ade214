// SPDX-License-Identifier: MIT
#include "codegen/math_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "codegen/cat.h"
#include "codegen/expression.h"
#include "codegen/identifier.h"

namespace velto::codegen {

namespace {

// Writes a fitted formula as readable mathematical text, with superscripts, root signs and a true
// minus sign. MathPieces goes through the terms in order and joins each coefficient, from
// MathMagnitude, to the term's function, which Print writes by recursion over the expression tree
// that TermExpression gives. MathFormula then puts the pieces on one line. The sign of a
// coefficient is written by MathPieces alone, as MathMagnitude drops it.
constexpr std::string_view kMinus = "\u2212";

// A positive power of base: "T", "T²", "√T", "∛T²", "T^(5/7)".
std::string PositivePower(const std::string& base, int num, int den) {
  if (den == 1) return num == 1 ? base : base + Superscript(num);
  if (num == 1 && den == 2) return Cat("\u221a", base);
  if (num == 1 && den == 3) return Cat("\u221b", base);
  if (num == 1 && den == 4) return Cat("\u221c", base);
  if (num == 2 && den == 3) return Cat("\u221b", base, Superscript(2));
  if (num == 3 && den == 4) return Cat("\u221c", base, Superscript(3));
  return Cat(base, "^(", std::to_string(num), "/", std::to_string(den), ")");
}

// An exponent as num/den with den > 0.
void Exponent(const Expr& e, int* num, int* den) {
  switch (e.kind) {
    case Expr::Kind::kNum:
      *num = e.value;
      *den = 1;
      return;
    case Expr::Kind::kNeg:
      Exponent(e.args[0], num, den);
      *num = -*num;
      return;
    case Expr::Kind::kDiv: {
      int n1 = 0, d1 = 1, n2 = 1, d2 = 1;
      Exponent(e.args[0], &n1, &d1);
      Exponent(e.args[1], &n2, &d2);
      *num = n2 < 0 ? -n1 : n1;
      *den = std::abs(n2);
      return;
    }
    default:
      *num = 1;
      *den = 1;
  }
}

// True only for a power of the bare variable. For any other expression it returns before num and
// den are set, so they keep the caller's values.
bool IsNegativePower(const Expr& e, int* num, int* den) {
  if (e.kind != Expr::Kind::kPow || e.args[0].kind != Expr::Kind::kVar) return false;
  Exponent(e.args[1], num, den);
  return *num < 0;
}

// e in notation, var for X; *simple when the text needs no parentheses as
// the argument of ln, sin or cos.
std::string Print(const Expr& e, std::string_view var, bool* simple) {
  bool inner = true;
  std::string out;
  switch (e.kind) {
    case Expr::Kind::kVar:
      out = std::string(var);
      break;
    case Expr::Kind::kNum:
      out = std::to_string(e.value);
      break;
    case Expr::Kind::kNeg:
      out = Cat(kMinus, Print(e.args[0], var, &inner));
      inner = false;
      break;
    case Expr::Kind::kMul: {
      const std::string a = Print(e.args[0], var, &inner);
      const std::string b = Print(e.args[1], var, &inner);
      // A number before its factor with nothing between: "2T".
      out = e.args[0].kind == Expr::Kind::kNum ? a + b : a + " " + b;
      inner = false;
      break;
    }
    case Expr::Kind::kDiv:
      out = Print(e.args[0], var, &inner) + "/" + Print(e.args[1], var, &inner);
      inner = false;
      break;
    case Expr::Kind::kPow: {
      int num = 1, den = 1;
      Exponent(e.args[1], &num, &den);
      const std::string base = Print(e.args[0], var, &inner);
      // Inside a larger expression a negative power becomes a reciprocal: with exponent -1/2, num
      // is -1 and den 2, which gives "1/√T".
      out = num < 0 ? Cat("1/", PositivePower(base, -num, den)) : PositivePower(base, num, den);
      inner = num == 1 && den == 1;
      break;
    }
    case Expr::Kind::kCall: {
      bool arg_simple = true;
      const std::string arg = Print(e.args[0], var, &arg_simple);
      if (e.name == "EXP") {
        out = Cat("exp(", arg, ")");
      } else {
        const std::string fn = e.name == "ALOG" ? "ln" : LowerCaseName(e.name);
        out = arg_simple ? Cat(fn, " ", arg) : Cat(fn, "(", arg, ")");
      }
      inner = false;
      break;
    }
  }
  *simple = inner && e.kind == Expr::Kind::kVar;
  return out;
}

// Bytes from 0x80 up are accepted, so a heading with UTF-8 letters such as Greek ones stays plain;
// a blank, a dot or a parenthesis makes it not plain.
bool PlainName(std::string_view name) {
  if (name.empty()) return false;
  for (char ch : name) {
    const unsigned char u = static_cast<unsigned char>(ch);
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                    u == '_' || u >= 0x80;
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string Superscript(int n) {
  // A table, because the superscripts 1, 2 and 3 lie apart from the other digits in Unicode and
  // cannot be reached by adding an offset.
  static constexpr std::string_view kDigits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3",
                                                 "\u2074", "\u2075", "\u2076", "\u2077",
                                                 "\u2078", "\u2079"};
  const std::string digits = std::to_string(std::abs(n));
  std::string out = n < 0 ? "\u207b" : "";
  for (char ch : digits) out += kDigits[ch - '0'];
  return out;
}

std::string MathMagnitude(double c, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, std::fabs(c));
  std::string s = buf;
  // Without an 'e' the %g text is final, which also covers "inf" and "nan". Otherwise atoi reads
  // the exponent with its sign and leading zero: "1.5e-05" gives -5 and so "1.5×10⁻⁵". A mantissa
  // of exactly 1 is left out, so 1e+20 becomes "10²⁰".
  const size_t e = s.find('e');
  if (e == std::string::npos) return s;
  const int exponent = std::atoi(s.c_str() + e + 1);
  const std::string mantissa = s.substr(0, e);
  return (mantissa == "1" ? "" : mantissa + "\u00d7") + "10" + Superscript(exponent);
}

std::string Grouped(long long n) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the number of digits still to come is a multiple of three: 1234567
    // has six left after the 1, then three, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

std::string ColumnHeading(const engine::Formula& f, int c) {
  const size_t i = static_cast<size_t>(c);
  // The column number indexes names directly. A negative c turns into a huge size_t, so it takes
  // the X<n> form like a number past the end.
  if (i >= f.names.size() || f.names[i].empty()) return Cat("X", std::to_string(c));
  return f.names[i];
}

// Brackets keep a heading such as "T (K)" together as one symbol, "[T (K)]", so its own blanks and
// signs don't read as part of the formula.
std::string MathVariable(const engine::Formula& f, int c) {
  const std::string heading = ColumnHeading(f, c);
  return PlainName(heading) ? heading : Cat("[", heading, "]");
}

std::string MathTerm(const engine::FormulaTerm& t, std::string_view var) {
  if (IsConstant(t)) return "1";
  bool simple = true;
  return Print(TermExpression(t), var, &simple);
}

// One piece for each term, its sign included, so that a caller can break lines between pieces.
// Coefficients 1.5 and -2 on a constant and X to the power -2 give "1.5" and "− 2/T²" for a column
// T.
std::vector<std::string> MathPieces(const engine::Formula& f, int digits) {
  std::vector<std::string> pieces;
  for (size_t k = 0; k < f.terms.size(); ++k) {
    const engine::FormulaTerm& t = f.terms[k];
    const double c = k < f.coef.size() ? f.coef[k] : 0.0;
    // signbit rather than c < 0, so a coefficient of -0.0 also shows its minus. The first piece
    // has no plus and no blank after a minus.
    std::string piece = std::signbit(c) ? Cat(kMinus, k == 0 ? "" : " ") : k == 0 ? "" : "+ ";
    piece += MathMagnitude(c, digits);
    if (!IsConstant(t)) {
      const Expr e = TermExpression(t);
      const std::string var = MathVariable(f, t.column);
      int num = 1, den = 1;
      bool simple = true;
      // The coefficient takes the place of the 1 in the reciprocal: "2/T²" instead of "2 1/T²".
      if (IsNegativePower(e, &num, &den))
        piece = Cat(piece, "/", PositivePower(var, -num, den));
      else
        piece = Cat(piece, " ", Print(e, var, &simple));
    }
    pieces.push_back(piece);
  }
  // A formula without terms still yields one piece, so MathFormula returns "0" and not an empty
  // string.
  if (pieces.empty()) pieces.push_back("0");
  return pieces;
}

std::string MathFormula(const engine::Formula& f, int digits) {
  std::string out;
  for (const std::string& p : MathPieces(f, digits)) out += (out.empty() ? "" : " ") + p;
  return out;
}

}  // namespace velto::codegen
