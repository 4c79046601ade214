// SPDX-License-Identifier: MIT
// C (C89 and C99) and C++ (a header for C++11 to C++20).
#include <algorithm>
#include <cmath>
#include <string>

#include "codegen/cat.h"
#include "codegen/number.h"
#include "codegen/writers.h"

namespace velto::codegen {

namespace {

constexpr size_t kWidth = 80;

// C and C++ through the library functions. In single precision the
// argument reaches the library as a double and a real exponent is the
// quotient of two floats, as the catalogue's single arithmetic forms it,
// each conversion written out (no implicit float to double promotion).
class CWriter : public ExprWriter {
 public:
  CWriter(bool single, bool cpp) : single_(single), cpp_(cpp) {}

 protected:
  std::string Number(int v) const override { return std::to_string(v) + ".0"; }
  Printed Power(const std::string& base, int num, int den) const override {
    std::string e;
    if (den == 1) {
      e = Cat(std::to_string(num), ".0");
    } else if (single_) {
      const std::string q = Cat(num < 0 ? "-" : "", std::to_string(std::abs(num)), ".0f / ",
                                std::to_string(den), ".0f");
      e = cpp_ ? Cat("static_cast<double>(", q, ")") : Cat("(double)(", q, ")");
    } else {
      e = Cat(num < 0 ? "-" : "", std::to_string(std::abs(num)), ".0 / ", std::to_string(den),
              ".0");
    }
    return {Cat(cpp_ ? "std::pow(" : "pow(", base, ", ", e, ")"), Printed::kAtom};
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
  Printed Power(const std::string& base, int num, int) const override {
    const int k = std::abs(num);
    if (k == 0) return {"1.0", Printed::kAtom};
    std::string p = base;
    for (int i = 1; i < k; ++i) p += " * " + base;
    if (num > 0) return {p, k == 1 ? Printed::kAtom : Printed::kProduct};
    return {Cat("1.0 / ", k == 1 ? p : Cat("(", p, ")")), Printed::kProduct};
  }
};

// Whether every term can be formed without a library function: the
// constant and integer powers. In single precision only those whose double
// product is the library's value exactly: X and X**2 (a float's square is
// exact in double), so that the result stays bit for bit the fit's own.
bool ConstexprTerms(const Source& s) {
  // The data's own scale of a fit of a transformed y takes a statement.
  if (s.f.transform != engine::Transform::kNone) return false;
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

// A statement of at most kWidth characters, or broken onto lines indented
// by four more, at a blank (which goes) or after an opening parenthesis.
// Every blank the writers make separates tokens.
std::string Wrap(const std::string& indent, const std::string& text) {
  std::string out;
  std::string rest = text;
  std::string lead = indent;
  while (lead.size() + rest.size() > kWidth) {
    const size_t limit = kWidth - lead.size();
    size_t cut = 0;
    bool blank = false;
    for (size_t i = 1; i <= limit && i < rest.size(); ++i) {
      if (rest[i] == ' ') {
        cut = i;
        blank = true;
      } else if (rest[i - 1] == '(' && rest[i] != ')') {
        cut = i;
        blank = false;
      }
    }
    if (cut == 0) break;
    out += lead + rest.substr(0, cut) + "\n";
    rest = rest.substr(blank ? cut + 1 : cut);
    lead = indent + "    ";
  }
  return out + lead + rest + "\n";
}

// A comment's line made safe: in C, "*/" would end the comment and "/*"
// warns; in C++ a line ending in a backslash (or the trigraph ??/) would
// continue it.
std::string Safe(std::string line, bool cpp) {
  if (!cpp) {
    for (size_t p; (p = line.find("*/")) != std::string::npos;) line.replace(p, 2, "* /");
    for (size_t p; (p = line.find("/*")) != std::string::npos;) line.replace(p, 2, "/ *");
  }
  if (!line.empty() && (line.back() == '\\' || (line.size() >= 3 && line.substr(line.size() - 3) == "?\?/")))
    line += '.';
  return line;
}

std::string Comment(const Source& s, bool cpp) {
  std::string out;
  if (cpp) {
    for (const std::string& line : s.about) out += "// " + Safe(line, true) + "\n";
    return out;
  }
  for (size_t l = 0; l < s.about.size(); ++l)
    out += (l == 0 ? "/* " : "   ") + Safe(s.about[l], false) +
           (l + 1 == s.about.size() ? " */\n" : "\n");
  return out;
}

// "double name(double a, double b)", broken after a comma where too long:
// the parameters aligned after the parenthesis, or, where that is too deep,
// on lines of their own indented by four.
std::string Signature(const Source& s, const std::string& head, const char* type, bool cpp) {
  const std::string open = head + s.names.function + "(";
  if (s.names.arguments.empty()) return open + (cpp ? ")" : "void)");
  std::vector<std::string> params;
  size_t longest = 0;
  for (size_t k = 0; k < s.names.arguments.size(); ++k) {
    params.push_back(std::string(type) + " " + s.names.arguments[k] +
                     (k + 1 == s.names.arguments.size() ? ")" : ","));
    longest = std::max(longest, params.back().size());
  }
  // Room for " {" after the last parameter in C++.
  const size_t room = kWidth - (cpp ? 2 : 0);
  const bool aligned = open.size() + longest <= room;
  const std::string lead = aligned ? std::string(open.size(), ' ') : "    ";
  std::string out = aligned ? "" : open + "\n";
  std::string line = aligned ? open : lead;
  for (size_t k = 0; k < params.size(); ++k) {
    const bool first = line.size() == (out.empty() && aligned ? open.size() : lead.size());
    if (!first && line.size() + 1 + params[k].size() > room) {
      out += line + "\n";
      line = lead;
    }
    line += (line.size() == lead.size() || (out.empty() && aligned && k == 0) ? "" : " ") +
            params[k];
  }
  return out + line;
}

// The terms in double precision: one sum, a term a statement.
std::string DoubleBody(const Source& s, const ExprWriter& writer) {
  std::string out = "    double f = 0.0;\n";
  for (const SourceTerm& t : s.terms) {
    const char* op = std::signbit(t.coef) ? " -= " : " += ";
    std::string line = Cat("f", op, DoubleDigits(std::fabs(t.coef)));
    if (!t.constant)
      line += " * " + writer.Write(t.expr, s.names.Argument(t.term.column), Printed::kUnary);
    out += Wrap("    ", line + ";");
  }
  return out;
}

// constexpr, C++11's form: the body one return statement, the terms summed
// left to right as the statements of DoubleBody add them.
std::string ConstexprBody(const Source& s, const ExprWriter& writer) {
  std::string sum;
  for (const SourceTerm& t : s.terms) {
    std::string term = DoubleDigits(std::fabs(t.coef));
    if (!t.constant)
      term += " * " + writer.Write(t.expr, s.names.Argument(t.term.column), Printed::kUnary);
    if (sum.empty())
      sum = std::signbit(t.coef) ? "-" + term : term;
    else
      sum += (std::signbit(t.coef) ? " - " : " + ") + term;
  }
  if (sum.empty()) sum = "0.0";
  return Wrap("    ", "return " + sum + ";");
}

// The fit's single precision, as one expression: each step
// f = float(double(f) + double(c) * double(float(v))), from f = 0.
std::string SingleSum(const Source& s, const ExprWriter& writer) {
  std::string f = "0.0f";
  for (const SourceTerm& t : s.terms) {
    const std::string c = FloatDigits(static_cast<float>(t.coef)) + "f";
    std::string v = "1.0";
    if (!t.constant) {
      const std::string x = Cat("static_cast<double>(", s.names.Argument(t.term.column), ")");
      v = writer.Write(t.expr, x);
    }
    f = Cat("static_cast<float>(static_cast<double>(", f, ") + static_cast<double>(", c,
            ") * static_cast<double>(static_cast<float>(", v, ")))");
  }
  return f;
}

std::string Upper(std::string s) {
  for (char& ch : s) {
    if (ch == ':') ch = '_';
    else if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return s;
}

}  // namespace

std::string WriteC(const Source& s) {
  const bool single = s.f.single;
  const char* type = single ? "float" : "double";
  const std::string head = std::string(type) + " ";
  std::string out = Comment(s, false) + "#include <math.h>\n\n";
  out += Signature(s, head, type, false) + ";\n\n";
  out += Signature(s, head, type, false) + "\n{\n";
  CWriter writer(single, false);
  if (single) {
    out += "    /* The fit's single precision: each term's function in double from\n"
           "       the float argument, rounded to float; each partial sum a double\n"
           "       multiply-add rounded to float. */\n";
    out += "    float f = 0.0f;\n";
    for (const SourceTerm& t : s.terms) {
      const char* op = std::signbit(t.coef) ? " - " : " + ";
      const std::string c =
          "(double)" + FloatDigits(static_cast<float>(std::fabs(t.coef))) + "f";
      std::string v;
      if (!t.constant) {
        const std::string x = "(double)" + s.names.Argument(t.term.column);
        v = t.expr.kind == Expr::Kind::kVar
                ? " * " + x
                : " * (double)(float)" + writer.Write(t.expr, x, Printed::kAtom);
      }
      out += Wrap("    ", "f = (float)((double)f" + std::string(op) + c + v + ");");
    }
  } else {
    out += DoubleBody(s, writer);
  }
  out += BackTransform(s, Syntax::kC) + "    return f;\n}\n";
  return out;
}

std::string WriteCpp(const Source& s) {
  const bool single = s.f.single;
  const bool products = ConstexprTerms(s);
  // The function's name as it is: C++ tells t from T.
  const std::string guard = Upper(s.names.name_space) + "_" + s.names.function + "_HPP_";
  std::string out = Comment(s, true);
  out += "// A header: include it where the function is called.\n";
  out += "#pragma once\n#ifndef " + guard + "\n#define " + guard + "\n\n";
  if (!products) out += "#include <cmath>\n\n";
  // Nested namespaces one by one, as C++11 writes them.
  std::vector<std::string> spaces;
  for (size_t start = 0;;) {
    const size_t colons = s.names.name_space.find("::", start);
    spaces.push_back(s.names.name_space.substr(start, colons - start));
    if (colons == std::string::npos) break;
    start = colons + 2;
  }
  for (const std::string& n : spaces) out += "namespace " + n + " {\n";
  out += "\n";
  const char* type = single ? "float" : "double";
  out += Signature(s, std::string(products ? "constexpr " : "inline ") + type + " ", type, true) +
         " {\n";
  CWriter library(single, true);
  ProductWriter product(single);
  if (products) {
    out += single ? Wrap("    ", "return " + SingleSum(s, product) + ";")
                  : ConstexprBody(s, product);
  } else if (single) {
    out += "    // The fit's single precision: each term's function in double from\n"
           "    // the float argument, rounded to float; each partial sum a double\n"
           "    // multiply-add rounded to float.\n";
    out += "    float f = 0.0f;\n";
    for (const SourceTerm& t : s.terms) {
      const std::string c = FloatDigits(static_cast<float>(t.coef)) + "f";
      // The argument as a double, so that the library's double functions
      // are the ones called, not its float overloads.
      std::string v = "1.0";
      if (!t.constant)
        v = library.Write(t.expr,
                          Cat("static_cast<double>(", s.names.Argument(t.term.column), ")"));
      out += Wrap("    ", "f = static_cast<float>(static_cast<double>(f) + static_cast<double>(" +
                             c + ") * static_cast<double>(static_cast<float>(" + v + ")));");
    }
    out += BackTransform(s, Syntax::kCpp) + "    return f;\n";
  } else {
    out += DoubleBody(s, library) + BackTransform(s, Syntax::kCpp) + "    return f;\n";
  }
  out += "}\n\n";
  for (size_t k = spaces.size(); k-- > 0;) out += "}  // namespace " + spaces[k] + "\n";
  out += "\n#endif  // " + guard + "\n";
  return out;
}

}  // namespace velto::codegen
