// SPDX-License-Identifier: MIT
// Fortran 77 (the interactive program's listing form) and Fortran 90 (a
// module function).
#include <cmath>
#include <string>

#include "codegen/cat.h"
#include "codegen/fortran77.h"
#include "codegen/number.h"
#include "codegen/writers.h"

namespace velto::codegen {

namespace {

// An integer exponent with its suffix, in parentheses when negative.
std::string IntegerExponent(int num, const char* suffix) {
  const std::string e = Cat(std::to_string(num), suffix);
  return num < 0 ? Cat("(", e, ")") : e;
}

// Fortran 77 in double precision: the catalogue name with D0 constants and
// the generic LOG for ALOG, which takes single values only.
class F77Double : public ExprWriter {
 protected:
  std::string Number(int v) const override { return Cat(std::to_string(v), ".D0"); }
  Printed Power(const std::string& base, int num, int den) const override {
    if (den == 1) return {Cat(base, "**", IntegerExponent(num, "")), Printed::kPower};
    return {Cat(base, "**(", num < 0 ? "-" : "", std::to_string(std::abs(num)), ".D0/",
                std::to_string(den), ".D0)"),
            Printed::kPower};
  }
  std::string Call(std::string_view fn, const std::string& arg) const override {
    return std::string(fn == "ALOG" ? "LOG" : fn) + "(" + arg + ")";
  }
  std::string_view Times() const override { return "*"; }
  std::string_view Over() const override { return "/"; }
};

// Fortran 90 over real(kind=wp); in single precision the terms are formed
// in real(kind=dp) from the real(kind=sp) argument, as the fit's single
// precision forms them: exponents as single values, as the catalogue's
// FORTRAN writes them.
class F90Writer : public ExprWriter {
 public:
  explicit F90Writer(bool single) : single_(single) {}

 protected:
  std::string Number(int v) const override {
    return Cat(std::to_string(v), single_ ? ".0_dp" : ".0_wp");
  }
  Printed Power(const std::string& base, int num, int den) const override {
    if (single_) {
      if (den == 1) return {Cat(base, "**", IntegerExponent(num, ".0_dp")), Printed::kPower};
      return {Cat(base, "**real(", num < 0 ? "-" : "", std::to_string(std::abs(num)),
                  ".0_sp / ", std::to_string(den), ".0_sp, dp)"),
              Printed::kPower};
    }
    if (den == 1) return {Cat(base, "**", IntegerExponent(num, "")), Printed::kPower};
    return {Cat(base, "**(", num < 0 ? "-" : "", std::to_string(std::abs(num)), ".0_wp / ",
                std::to_string(den), ".0_wp)"),
            Printed::kPower};
  }
  std::string Call(std::string_view fn, const std::string& arg) const override {
    return LowerCaseName(fn) + "(" + arg + ")";
  }

 private:
  bool single_;
};

// Free form: a line longer than 100 characters goes on after '&', broken
// at a blank (every blank the writer makes separates tokens).
std::string FreeForm(const std::string& indent, const std::string& text) {
  constexpr size_t kWidth = 100;
  std::string out;
  std::string rest = text;
  std::string lead = indent;
  while (lead.size() + rest.size() > kWidth) {
    const size_t cut = rest.rfind(' ', kWidth - lead.size() - 2);
    if (cut == std::string::npos || cut == 0) break;
    out += lead + rest.substr(0, cut) + " &\n";
    rest = rest.substr(cut + 1);
    lead = indent + "    & ";
  }
  return out + lead + rest + "\n";
}

}  // namespace

std::string WriteF77(const Source& s) {
  std::string out;
  for (const std::string& line : s.about) out += "C     " + line + "\n";
  if (!s.f.single)
    out += "C     The caller declares the function DOUBLE PRECISION " + s.names.function +
           ": left to\nC     implicit typing, it would be taken as REAL and give garbage.\n";
  F77Double writer;
  std::vector<Fortran77Term> terms;
  for (const SourceTerm& t : s.terms) {
    if (t.constant) {
      terms.push_back({"", "", t.coef});
      continue;
    }
    terms.push_back({s.names.Argument(t.term.column),
                     s.f.single ? FortranName(t.term) : writer.Write(t.expr, "X"), t.coef});
  }
  for (const std::string& line :
       Fortran77Lines(s.names.function, s.names.arguments, terms, s.f.single,
                      BackTransform(s, Syntax::kF77)))
    out += line + "\n";
  return out;
}

std::string WriteF90(const Source& s) {
  const bool single = s.f.single;
  const std::string kind = single ? "sp" : "wp";
  const std::string& fn = s.names.function;
  std::string out;
  for (const std::string& line : s.about) out += "! " + line + "\n";
  out += "module " + s.names.module + "\n";
  out += "  implicit none\n  private\n";
  out += "  public :: " + fn + (single ? ", sp, dp" : ", wp") + "\n";
  if (single) {
    out += "  integer, parameter :: sp = selected_real_kind(6, 37)\n";
    out += "  integer, parameter :: dp = selected_real_kind(15, 307)\n";
  } else {
    out += "  integer, parameter :: wp = selected_real_kind(15, 307)\n";
  }
  out += "contains\n";
  if (single) {
    out += "  ! The fit's single precision: each term's function in real(dp) from\n"
           "  ! the real(sp) argument, rounded to real(sp); each partial sum a\n"
           "  ! real(dp) multiply-add rounded to real(sp).\n";
  }
  // Elemental: called with arrays of the same shape, it gives the array of
  // the values (a function of no arguments cannot be elemental).
  out += FreeForm("  ", std::string(s.names.arguments.empty() ? "pure" : "elemental") +
                            " function " + fn + "(" + ArgumentList(s.names) + ") result(f)");
  for (const std::string& a : s.names.arguments)
    out += FreeForm("    ", "real(kind=" + kind + "), intent(in) :: " + a);
  out += "    real(kind=" + kind + ") :: f\n";
  out += "    f = 0.0_" + kind + "\n";
  F90Writer writer(single);
  for (const SourceTerm& t : s.terms) {
    const char* op = std::signbit(t.coef) ? "-" : "+";
    std::string line;
    if (single) {
      const std::string c = FloatDigits(static_cast<float>(std::fabs(t.coef))) + "_sp";
      if (t.constant) {
        line = "f = real(real(f, dp) " + std::string(op) + " " + c + ", sp)";
      } else {
        const std::string x = "real(" + s.names.Argument(t.term.column) + ", dp)";
        const std::string v = t.expr.kind == Expr::Kind::kVar
                                  ? x
                                  : "real(real(" + writer.Write(t.expr, x) + ", sp), dp)";
        line = "f = real(real(f, dp) " + std::string(op) + " " + c + " * " + v + ", sp)";
      }
    } else {
      const std::string c = DoubleDigits(std::fabs(t.coef)) + "_wp";
      line = "f = f " + std::string(op) + " " + c;
      if (!t.constant)
        line += " * " + writer.Write(t.expr, s.names.Argument(t.term.column), Printed::kUnary);
    }
    out += FreeForm("    ", line);
  }
  out += BackTransform(s, Syntax::kF90);
  out += "  end function " + fn + "\n";
  out += "end module " + s.names.module + "\n";
  return out;
}

}  // namespace velto::codegen
