// The languages of doubles only: Python 3, JavaScript, R and Octave. In
// single precision they compute in double with the single coefficients
// exactly, written with 17 digits of the float's value.
#include <cmath>
#include <string>

#include "codegen/cat.h"
#include "codegen/number.h"
#include "codegen/writers.h"

namespace velto::codegen {

namespace {

std::string Ratio(int num, int den) {
  return std::to_string(num) + " / " + std::to_string(den);
}

// Python: m is the math module for numbers, numpy for arrays; pw its power
// of two floats (math.pow refuses what would be complex, where ** would
// make it so).
class PythonWriter : public ExprWriter {
 protected:
  std::string Number(int v) const override { return std::to_string(v); }
  Text Power(const std::string& base, int num, int den) const override {
    if (den == 1) return {base + " ** " + std::to_string(num), Text::kPower};
    return {"pw(" + base + ", " + Ratio(num, den) + ")", Text::kAtom};
  }
  std::string Call(std::string_view fn, const std::string& arg) const override {
    return "m." + LowerCaseName(fn) + "(" + arg + ")";
  }
};

class JsWriter : public ExprWriter {
 protected:
  std::string Number(int v) const override { return std::to_string(v); }
  Text Power(const std::string& base, int num, int den) const override {
    if (den == 1) return {base + " ** " + std::to_string(num), Text::kPower};
    return {base + " ** (" + Ratio(num, den) + ")", Text::kPower};
  }
  std::string Call(std::string_view fn, const std::string& arg) const override {
    return "Math." + LowerCaseName(fn) + "(" + arg + ")";
  }
};

class RWriter : public ExprWriter {
 protected:
  std::string Number(int v) const override { return std::to_string(v); }
  Text Power(const std::string& base, int num, int den) const override {
    if (den == 1) return {base + "^" + std::to_string(num), Text::kPower};
    return {base + "^(" + Ratio(num, den) + ")", Text::kPower};
  }
  std::string Call(std::string_view fn, const std::string& arg) const override {
    return LowerCaseName(fn) + "(" + arg + ")";
  }
};

// Octave: element-wise operators; log and real powers through the helpers
// real_log and real_pow, which give NaN below zero where Octave's own would
// turn complex.
class OctaveWriter : public ExprWriter {
 protected:
  std::string Number(int v) const override { return std::to_string(v); }
  Text Power(const std::string& base, int num, int den) const override {
    if (den == 1)
      return {Cat(base, " .^ ", num < 0 ? Cat("(", std::to_string(num), ")") : std::to_string(num)),
              Text::kPower};
    return {"real_pow (" + base + ", " + Ratio(num, den) + ")", Text::kAtom};
  }
  std::string Call(std::string_view fn, const std::string& arg) const override {
    return (fn == "ALOG" ? std::string("real_log") : LowerCaseName(fn)) + " (" + arg + ")";
  }
  std::string_view Times() const override { return " .* "; }
  std::string_view Over() const override { return " ./ "; }
};

// The terms as "f <op> c * expression" lines, op "+" or "-".
template <class Line>
void Terms(const Source& s, const ExprWriter& writer, Line line) {
  for (const SourceTerm& t : s.terms) {
    std::string rhs = DoubleDigits(std::fabs(t.coef));
    if (!t.constant)
      rhs += " * " + writer.Write(t.expr, s.names.Argument(t.column), Text::kUnary);
    line(std::signbit(t.coef) ? '-' : '+', rhs);
  }
}

std::string Commented(const Source& s, const char* mark) {
  std::string out;
  for (const std::string& l : s.about) out += std::string(mark) + l + "\n";
  return out;
}

}  // namespace

std::string WritePython(const Source& s) {
  const std::string& fn = s.names.function;
  const auto& args = s.names.arguments;
  std::string out = Commented(s, "# ") + "import math\n\n\n";
  out += "def " + fn + "(" + ArgumentList(s.names) + "):\n";
  if (args.empty()) {
    out += "    \"\"\"" + fn + ", a constant.\"\"\"\n";
  } else {
    out += "    \"\"\"" + fn + " at " + ArgumentList(s.names) +
           ": numbers, or numpy arrays element by element.\"\"\"\n";
    out += args.size() == 1
               ? "    if hasattr(" + args[0] + ", \"__array__\"):\n"
               : "    if any(hasattr(v, \"__array__\") for v in (" + ArgumentList(s.names) +
                     ")):\n";
    out += "        import numpy as m\n";
    for (const std::string& a : args) out += "        " + a + " = m.asarray(" + a + ", dtype=float)\n";
    const bool pw = UsesRealPower(s);
    if (pw) out += "        pw = m.power\n";
    out += "    else:\n        m = math\n";
    if (pw) out += "        pw = math.pow\n";
  }
  out += "    f = 0.0\n";
  PythonWriter writer;
  Terms(s, writer, [&](char op, const std::string& rhs) {
    out += "    f " + std::string(1, op) + "= " + rhs + "\n";
  });
  out += "    return f\n";
  return out;
}

std::string WriteJs(const Source& s) {
  std::string out = Commented(s, "// ");
  out += "export function " + s.names.function + "(" + ArgumentList(s.names) + ") {\n";
  out += "  let f = 0;\n";
  JsWriter writer;
  Terms(s, writer, [&](char op, const std::string& rhs) {
    out += "  f " + std::string(1, op) + "= " + rhs + ";\n";
  });
  out += "  return f;\n}\n";
  return out;
}

std::string WriteR(const Source& s) {
  std::string out = Commented(s, "# ");
  out += s.names.function + " <- function(" + ArgumentList(s.names) + ") {\n";
  out += "  f <- 0\n";
  RWriter writer;
  Terms(s, writer, [&](char op, const std::string& rhs) {
    out += "  f <- f " + std::string(1, op) + " " + rhs + "\n";
  });
  out += "  f\n}\n";
  return out;
}

std::string WriteOctave(const Source& s) {
  std::string out = Commented(s, "% ");
  out += "% Save as " + s.names.function + ".m.\n";
  out += "function f = " + s.names.function + " (" + ArgumentList(s.names) + ")\n";
  out += "  f = 0;\n";
  OctaveWriter writer;
  Terms(s, writer, [&](char op, const std::string& rhs) {
    out += "  f = f " + std::string(1, op) + " " + rhs + ";\n";
  });
  out += "end\n";
  if (UsesCall(s, "ALOG"))
    out += "\nfunction v = real_log (x)\n"
           "  % log (x), NaN where x < 0 (where Octave's log is complex)\n"
           "  v = log (abs (x));\n"
           "  v(x < 0) = NaN;\n"
           "end\n";
  if (UsesRealPower(s))
    out += "\nfunction v = real_pow (x, p)\n"
           "  % x .^ p, NaN where x < 0 (where Octave's power is complex)\n"
           "  v = abs (x) .^ p;\n"
           "  v(x < 0) = NaN;\n"
           "end\n";
  return out;
}

}  // namespace velto::codegen
