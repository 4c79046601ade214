#include "codegen/source.h"

#include <cstdio>
#include <functional>

#include "codegen/writers.h"

namespace velto::codegen {

namespace {

std::vector<std::string> Wrapped(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(pos, end - pos);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    pos = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> About(const engine::Formula& f, const Names& n) {
  const bool back = f.transform != engine::Transform::kNone;
  std::string text = n.function + " (column " +
                     std::to_string(f.data_y_column > 0 ? f.data_y_column : f.y_column) +
                     (!back && f.data_y_column > 0 && f.data_y_column != f.y_column
                          ? ", transformed"
                          : "") +
                     ")";
  if (n.columns.empty()) {
    text += ", a constant";
  } else {
    text += " as a function of";
    for (size_t k = 0; k < n.columns.size(); ++k) {
      text += k == 0 ? " " : k + 1 == n.columns.size() ? " and " : ", ";
      text += n.arguments[k] + " (column " + std::to_string(n.columns[k]) + ")";
    }
  }
  char residual[32];
  std::snprintf(residual, sizeof residual, "%.5e", f.residual);
  text += "; fitted by velto-fit to " + std::to_string(f.points) + " points in " +
          (f.single ? "single" : "extended") +
          " precision, residual (sum of squared errors) " + residual + ".";
  if (back)
    text += " The fit is of " + engine::TransformedName(f.transform, n.function) +
            "; the function gives " + n.function + " on its own scale.";
  return Wrapped(text, 66);
}

}  // namespace

std::string BackTransform(const Source& s, Syntax syntax) {
  const engine::Transform t = s.f.transform;
  if (t == engine::Transform::kNone) return {};
  const bool single = s.f.single;
  const bool log = t == engine::Transform::kLog;
  const bool log10 = t == engine::Transform::kLog10;
  const bool sqrt = t == engine::Transform::kSqrt;
  switch (syntax) {
    case Syntax::kC:
      if (single)
        return log     ? "    f = (float)exp((double)f);\n"
               : log10 ? "    f = (float)pow(10.0, (double)f);\n"
               : sqrt  ? "    f = (float)((double)f * (double)f);\n"
                       : "    f = (float)(1.0 / (double)f);\n";
      return log ? "    f = exp(f);\n"
             : log10 ? "    f = pow(10.0, f);\n"
             : sqrt  ? "    f = f * f;\n"
                     : "    f = 1.0 / f;\n";
    case Syntax::kCpp:
      if (single)
        return log     ? "    f = static_cast<float>(std::exp(static_cast<double>(f)));\n"
               : log10 ? "    f = static_cast<float>(std::pow(10.0, static_cast<double>(f)));\n"
               : sqrt  ? "    f = static_cast<float>(static_cast<double>(f) * f);\n"
                       : "    f = static_cast<float>(1.0 / static_cast<double>(f));\n";
      return log ? "    f = std::exp(f);\n"
             : log10 ? "    f = std::pow(10.0, f);\n"
             : sqrt  ? "    f = f * f;\n"
                     : "    f = 1.0 / f;\n";
    case Syntax::kPython: {
      const std::string m = s.names.arguments.empty() ? "math" : "m";
      return log ? "    f = " + m + ".exp(f)\n"
             : log10 ? "    f = 10.0 ** f\n"
             : sqrt  ? "    f = f * f\n"
                     : "    f = 1.0 / f\n";
    }
    case Syntax::kJs:
      return log ? "  f = Math.exp(f);\n"
             : log10 ? "  f = Math.pow(10, f);\n"
             : sqrt  ? "  f = f * f;\n"
                     : "  f = 1 / f;\n";
    case Syntax::kR:
      return log ? "  f <- exp(f)\n" : log10 ? "  f <- 10^f\n" : sqrt ? "  f <- f * f\n" : "  f <- 1 / f\n";
    case Syntax::kOctave:
      return log ? "  f = exp (f);\n"
             : log10 ? "  f = 10 .^ f;\n"
             : sqrt  ? "  f = f .* f;\n"
                     : "  f = 1 ./ f;\n";
    case Syntax::kF90:
      if (single)
        return log     ? "    f = real(exp(real(f, dp)), sp)\n"
               : log10 ? "    f = real(10.0_dp**real(f, dp), sp)\n"
               : sqrt  ? "    f = real(real(f, dp) * real(f, dp), sp)\n"
                       : "    f = real(1.0_dp / real(f, dp), sp)\n";
      return log ? "    f = exp(f)\n"
             : log10 ? "    f = 10.0_wp**f\n"
             : sqrt  ? "    f = f * f\n"
                     : "    f = 1.0_wp / f\n";
    case Syntax::kF77:
      if (single)
        return log ? "F=EXP(F)" : log10 ? "F=10.**F" : sqrt ? "F=F*F" : "F=1./F";
      return log ? "F=EXP(F)" : log10 ? "F=10.D0**F" : sqrt ? "F=F*F" : "F=1.D0/F";
  }
  return {};
}

std::string ArgumentList(const Names& n, const std::string& sep) {
  std::string list;
  for (size_t k = 0; k < n.arguments.size(); ++k) list += (k == 0 ? "" : sep) + n.arguments[k];
  return list;
}

namespace {

bool Has(const Expr& e, const std::function<bool(const Expr&)>& pred) {
  if (pred(e)) return true;
  for (const Expr& a : e.args)
    if (Has(a, pred)) return true;
  return false;
}

}  // namespace

bool UsesRealPower(const Source& s) {
  for (const SourceTerm& t : s.terms)
    if (!t.constant && Has(t.expr, [](const Expr& e) {
          return e.kind == Expr::Kind::kPow && e.args[1].kind != Expr::Kind::kNum &&
                 !(e.args[1].kind == Expr::Kind::kNeg &&
                   e.args[1].args[0].kind == Expr::Kind::kNum);
        }))
      return true;
  return false;
}

bool UsesCall(const Source& s, std::string_view fortran_name) {
  for (const SourceTerm& t : s.terms)
    if (!t.constant && Has(t.expr, [&](const Expr& e) {
          return e.kind == Expr::Kind::kCall && e.name == fortran_name;
        }))
      return true;
  return false;
}

std::string WriteSource(const engine::Formula& f, Language lang) {
  Source s{f, MakeNames(f, lang), {}, {}};
  for (size_t k = 0; k < f.terms.size(); ++k) {
    SourceTerm t;
    t.term = f.terms[k];
    t.constant = IsConstant(f.terms[k]);
    t.coef = k < f.coef.size() ? f.coef[k] : 0.0;
    if (f.single) t.coef = static_cast<float>(t.coef);
    t.column = f.terms[k].column;
    if (!t.constant) t.expr = TermExpression(f.terms[k]);
    s.terms.push_back(std::move(t));
  }
  s.about = About(f, s.names);
  switch (lang) {
    case Language::kF77: return WriteF77(s);
    case Language::kF90: return WriteF90(s);
    case Language::kC: return WriteC(s);
    case Language::kCpp: return WriteCpp(s);
    case Language::kPython: return WritePython(s);
    case Language::kJs: return WriteJs(s);
    case Language::kR: return WriteR(s);
    case Language::kOctave: return WriteOctave(s);
  }
  return {};
}

}  // namespace velto::codegen
