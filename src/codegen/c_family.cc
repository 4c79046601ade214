// C99 and C++17.
#include <cmath>
#include <string>

#include "codegen/cat.h"
#include "codegen/number.h"
#include "codegen/writers.h"

namespace velto::codegen {

namespace {

// C and C++ through the library functions. In single precision a real
// exponent is the quotient of two floats, as the catalogue's single
// arithmetic forms it.
class CWriter : public ExprWriter {
 public:
  CWriter(bool single, bool cpp) : single_(single), cpp_(cpp) {}

 protected:
  std::string Number(int v) const override { return std::to_string(v) + ".0"; }
  Text Power(const std::string& base, int num, int den) const override {
    std::string e;
    if (den == 1) {
      e = Cat(std::to_string(num), ".0");
    } else {
      const char* f = single_ ? "f" : "";
      e = Cat(num < 0 ? "-" : "", std::to_string(std::abs(num)), ".0", f, " / ",
              std::to_string(den), ".0", f);
    }
    return {Cat(cpp_ ? "std::pow(" : "pow(", base, ", ", e, ")"), Text::kAtom};
  }
  std::string Call(std::string_view fn, const std::string& arg) const override {
    return (cpp_ ? "std::" : "") + LowerCaseName(fn) + "(" + arg + ")";
  }

 private:
  bool single_;
  bool cpp_;
};

// C++ integer powers as products, so that the function can be constexpr.
class ProductWriter : public CWriter {
 public:
  explicit ProductWriter(bool single) : CWriter(single, true) {}

 protected:
  Text Power(const std::string& base, int num, int) const override {
    const int k = std::abs(num);
    if (k == 0) return {"1.0", Text::kAtom};
    std::string p = base;
    for (int i = 1; i < k; ++i) p += " * " + base;
    if (num > 0) return {p, k == 1 ? Text::kAtom : Text::kProduct};
    return {Cat("1.0 / ", k == 1 ? p : Cat("(", p, ")")), Text::kProduct};
  }
};

// Whether every term can be formed without a library function: the
// constant and integer powers. In single precision only those whose double
// product is the library's value exactly: X and X**2 (a float's square is
// exact in double), so that the result stays bit for bit the fit's own.
bool ConstexprTerms(const Source& s) {
  for (const SourceTerm& t : s.terms) {
    if (t.constant) continue;
    const int fn = t.term.function;
    const bool integer_power = (fn >= 2 && fn <= 19) || fn == 0;
    if (!integer_power) return false;
    if (s.f.single) {
      const int k = fn == 0 ? t.term.power : fn - 1;
      if (!((fn == 0 && k >= 0 && k <= 2) || fn == 2 || fn == 3)) return false;
    }
  }
  return true;
}

std::string Comment(const Source& s, bool cpp) {
  std::string out;
  if (cpp) {
    for (const std::string& line : s.about) out += "// " + line + "\n";
    return out;
  }
  for (size_t l = 0; l < s.about.size(); ++l)
    out += (l == 0 ? "/* " : "   ") + s.about[l] + (l + 1 == s.about.size() ? " */\n" : "\n");
  return out;
}

std::string Parameters(const Source& s, const char* type, bool cpp) {
  if (s.names.arguments.empty()) return cpp ? "()" : "(void)";
  std::string p = "(";
  for (size_t k = 0; k < s.names.arguments.size(); ++k)
    p += (k == 0 ? "" : ", ") + std::string(type) + " " + s.names.arguments[k];
  return p + ")";
}

// The body of a function in double precision: one sum, a term a line.
std::string DoubleBody(const Source& s, const ExprWriter& writer) {
  std::string out = "    double f = 0.0;\n";
  for (const SourceTerm& t : s.terms) {
    const char* op = std::signbit(t.coef) ? " -= " : " += ";
    std::string line = "    f" + std::string(op) + DoubleDigits(std::fabs(t.coef));
    if (!t.constant)
      line += " * " + writer.Write(t.expr, s.names.Argument(t.column), Text::kUnary);
    out += line + ";\n";
  }
  return out;
}

}  // namespace

std::string WriteC(const Source& s) {
  const bool single = s.f.single;
  std::string out = Comment(s, false) + "#include <math.h>\n\n";
  out += std::string(single ? "float " : "double ") + s.names.function +
         Parameters(s, single ? "float" : "double", false) + "\n{\n";
  CWriter writer(single, false);
  if (single) {
    out += "    /* The fit's single precision: each term's function in double from\n"
           "       the float argument, rounded to float; each partial sum a double\n"
           "       multiply-add rounded to float. */\n";
    out += "    float f = 0.0f;\n";
    for (const SourceTerm& t : s.terms) {
      const char* op = std::signbit(t.coef) ? " - " : " + ";
      const std::string c = FloatDigits(static_cast<float>(std::fabs(t.coef))) + "f";
      std::string v;
      if (!t.constant) {
        const std::string& x = s.names.Argument(t.column);
        v = t.expr.kind == Expr::Kind::kVar
                ? " * (double)" + x
                : " * (double)(float)" + writer.Write(t.expr, x, Text::kAtom);
      }
      out += "    f = (float)((double)f" + std::string(op) + c + v + ");\n";
    }
  } else {
    out += DoubleBody(s, writer);
  }
  out += "    return f;\n}\n";
  return out;
}

std::string WriteCpp(const Source& s) {
  const bool single = s.f.single;
  const bool products = ConstexprTerms(s);
  std::string out = Comment(s, true);
  if (!products) out += "#include <cmath>\n";
  out += "\n";
  out += std::string(products ? "constexpr " : "inline ") + (single ? "float " : "double ") +
         s.names.function + Parameters(s, single ? "float" : "double", true) + " {\n";
  CWriter library(single, true);
  ProductWriter product(single);
  const ExprWriter& writer = products ? static_cast<const ExprWriter&>(product) : library;
  if (single) {
    out += "    // The fit's single precision: each term's function in double from\n"
           "    // the float argument, rounded to float; each partial sum a double\n"
           "    // multiply-add rounded to float.\n";
    out += "    const auto add = [](float sum, float c, double v) {\n"
           "        return static_cast<float>(static_cast<double>(sum) +\n"
           "                                  static_cast<double>(c) *\n"
           "                                      static_cast<double>(static_cast<float>(v)));\n"
           "    };\n";
    out += "    float f = 0.0f;\n";
    for (const SourceTerm& t : s.terms) {
      const std::string c = FloatDigits(static_cast<float>(t.coef)) + "f";
      // The argument as a double, so that the library's double functions
      // are the ones called, not its float overloads.
      const std::string v =
          t.constant ? "1.0"
                     : writer.Write(t.expr, Cat("double{", s.names.Argument(t.column), "}"));
      out += "    f = add(f, " + c + ", " + v + ");\n";
    }
  } else {
    out += DoubleBody(s, writer);
  }
  out += "    return f;\n}\n";
  return out;
}

}  // namespace velto::codegen
