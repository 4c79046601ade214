// SPDX-License-Identifier: MIT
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
  Printed Power(const std::string& base, int num, int den) const override {
    if (den == 1) return {base + " ** " + std::to_string(num), Printed::kPower};
    return {"pw(" + base + ", " + Ratio(num, den) + ")", Printed::kAtom};
  }
  std::string Call(std::string_view fn, const std::string& arg) const override {
    return "m." + LowerCaseName(fn) + "(" + arg + ")";
  }
};

class JsWriter : public ExprWriter {
 protected:
  std::string Number(int v) const override { return std::to_string(v); }
  Printed Power(const std::string& base, int num, int den) const override {
    if (den == 1) return {base + " ** " + std::to_string(num), Printed::kPower};
    return {base + " ** (" + Ratio(num, den) + ")", Printed::kPower};
  }
  std::string Call(std::string_view fn, const std::string& arg) const override {
    return "Math." + LowerCaseName(fn) + "(" + arg + ")";
  }
};

class RWriter : public ExprWriter {
 protected:
  std::string Number(int v) const override { return std::to_string(v); }
  Printed Power(const std::string& base, int num, int den) const override {
    if (den == 1) return {base + "^" + std::to_string(num), Printed::kPower};
    return {base + "^(" + Ratio(num, den) + ")", Printed::kPower};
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
  Printed Power(const std::string& base, int num, int den) const override {
    if (den == 1)
      return {Cat(base, " .^ ", num < 0 ? Cat("(", std::to_string(num), ")") : std::to_string(num)),
              Printed::kPower};
    return {"real_pow (" + base + ", " + Ratio(num, den) + ")", Printed::kAtom};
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
      rhs += " * " + writer.Write(t.expr, s.names.Argument(t.term.column), Printed::kUnary);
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
  const std::string list = ArgumentList(s.names);
  std::string out = Commented(s, "# ") + "import math\n\n\n";
  out += "def " + fn + "(" + list + "):\n";
  if (args.empty()) {
    out += "    \"\"\"" + fn + ", a constant.\"\"\"\n";
  } else {
    out += "    \"\"\"" + fn + " at " + list + ".\n\n"
           "    Numbers give a number; lists, tuples and numpy arrays give a numpy\n"
           "    array, element by element; a pandas Series gives a Series with the\n"
           "    same index (the first Series' index where several are given: values\n"
           "    are taken in order, not aligned by label).\n    \"\"\"\n";
    const std::string tuple = args.size() == 1 ? "(" + list + ",)" : "(" + list + ")";
    out += "    series = next((v for v in " + tuple +
           " if hasattr(v, \"index\") and hasattr(v, \"to_numpy\")), None)\n";
    out += "    if series is not None or any(isinstance(v, (list, tuple)) or hasattr(v, "
           "\"__array__\")\n"
           "                                 for v in " + tuple + "):\n";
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
  out += BackTransform(s, Syntax::kPython);
  if (!args.empty())
    out += "    if series is not None:\n"
           "        return type(series)(f, index=series.index, name=\"" + fn + "\")\n";
  out += "    return f\n";
  return out;
}

std::string WriteJs(const Source& s, bool classic) {
  const std::string& fn = s.names.function;
  std::string out = Commented(s, "// ");
  std::string body = "function " + fn + "(" + ArgumentList(s.names) + ") {\n";
  const std::string in = classic ? "    " : "  ";
  body += in + "let f = 0;\n";
  JsWriter writer;
  Terms(s, writer, [&](char op, const std::string& rhs) {
    body += in + "f " + std::string(1, op) + "= " + rhs + ";\n";
  });
  const std::string back = BackTransform(s, Syntax::kJs);  // indented by 2
  if (!back.empty()) body += (classic ? "  " : "") + back;
  body += in + "return f;\n";
  if (!classic) {
    out += "// An ES module: save it as " + fn + ".mjs and import it with\n"
           "//   import { " + fn + " } from \"./" + fn + ".mjs\";\n";
    return out + "export " + body + "}\n";
  }
  out += "// A classic script: save it as " + fn + ".js (" + fn +
         ".cjs where package.json says\n"
         "// \"type\": \"module\"). <script src=\"" + fn + ".js\"></script> defines the one global\n"
         "// " + fn + "; in node, require(\"./" + fn + ".js\") returns the function (and\n"
         "// require(\"./" + fn + ".js\")." + fn + " is the same).\n";
  out += "(function (root) {\n  \"use strict\";\n  " + body + "  }\n";
  out += "  " + fn + "." + fn + " = " + fn + ";\n";
  out += "  if (typeof module === \"object\" && module && module.exports) {\n"
         "    module.exports = " + fn + ";\n"
         "  } else {\n"
         "    root." + fn + " = " + fn + ";\n"
         "  }\n"
         "})(typeof globalThis !== \"undefined\" ? globalThis : this);\n";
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
  out += BackTransform(s, Syntax::kR) + "  f\n}\n";
  return out;
}

std::string WriteOctave(const Source& s) {
  std::string out = Commented(s, "% ");
  out += "% Save as " + s.names.function + ".m.\n";
  out += "function f = " + s.names.function + " (" + ArgumentList(s.names) + ")\n";
  if (!s.names.arguments.empty())
    out += "  % Integer and single arguments computed in double, as the fit is.\n";
  for (const std::string& a : s.names.arguments) out += "  " + a + " = double (" + a + ");\n";
  out += "  f = 0;\n";
  OctaveWriter writer;
  Terms(s, writer, [&](char op, const std::string& rhs) {
    out += "  f = f " + std::string(1, op) + " " + rhs + ";\n";
  });
  out += BackTransform(s, Syntax::kOctave) + "end\n";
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
