// SPDX-License-Identifier: MIT
#include "codegen/source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "codegen/cat.h"
#include "codegen/writers.h"

namespace velto::codegen {

namespace {

constexpr size_t kCommentWidth = 66;

// text in lines of at most width characters where its words allow, the
// first line led by first, the others by indent.
std::vector<std::string> Wrapped(const std::string& text, size_t width, const std::string& first,
                                 const std::string& indent) {
  std::vector<std::string> lines;
  std::string line = first;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(pos, end - pos);
    const bool fresh = line.size() == (lines.empty() ? first : indent).size();
    if (!fresh && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line = indent;
    }
    line += (line.size() == (lines.empty() ? first : indent).size() ? "" : " ") + word;
    pos = end + 1;
  }
  lines.push_back(line);
  return lines;
}

// Header text as a comment may hold it: valid UTF-8 kept, control
// characters and other bytes as '?'.
std::string Printable(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x7f) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    size_t n = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
    bool ok = n != 0 && i + n <= text.size();
    for (size_t k = 1; ok && k < n; ++k)
      ok = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
    if (ok && n == 3) {
      const unsigned char b1 = static_cast<unsigned char>(text[i + 1]);
      ok = !(b == 0xe0 && b1 < 0xa0) && !(b == 0xed && b1 >= 0xa0);  // overlong, surrogate
    }
    if (ok && n == 4) {
      const unsigned char b1 = static_cast<unsigned char>(text[i + 1]);
      ok = !(b == 0xf0 && b1 < 0x90) && !(b == 0xf4 && b1 >= 0x90);
    }
    if (ok) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}

// A number as short as it reads back the same, without an exponent where
// its integer digits fit in 15.
std::string Short(double v) {
  char buf[40];
  int digits = 1;
  for (; digits < 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  const double a = std::fabs(v);
  if (a >= 1 && a < 1e15) digits = std::max(digits, static_cast<int>(std::floor(std::log10(a))) + 1);
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

std::string Figure(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// R², with the digits that tell it from 1 (up to 12).
std::string RSquared(double r2) {
  char buf[40];
  for (int digits = 6; digits <= 12; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, r2);
    if (std::string_view(buf) != "1") break;
  }
  return buf;
}

std::string ColumnText(const engine::Formula& f, int c) {
  const size_t i = static_cast<size_t>(c);
  std::string text = "column " + std::to_string(c);
  if (i < f.names.size() && !f.names[i].empty()) text += " \"" + Printable(f.names[i]) + "\"";
  return text;
}

// Where the terms of column c are defined: 0 everywhere, else the condition.
enum class Domain { kAll, kNonZero, kNonNegative, kPositive };

Domain TermDomain(const engine::FormulaTerm& t) {
  const int n = t.function;
  if (n == 0) return t.power < 0 ? Domain::kNonZero : Domain::kAll;
  if (n >= 11 && n <= 19) return Domain::kNonZero;
  if (n == 20 || n == 21) return Domain::kPositive;
  if (n >= 22 && n <= 26) return Domain::kNonNegative;
  if (n >= 27 && n <= 31) return Domain::kPositive;
  if (n == 34 || n == 35 || n == 36 || n == 37 || n == 40) return Domain::kNonZero;
  return Domain::kAll;
}

std::string DomainText(const Source& s) {
  std::vector<std::string> parts;
  for (size_t k = 0; k < s.names.columns.size(); ++k) {
    const int c = s.names.columns[k];
    bool nonzero = false, nonnegative = false, positive = false;
    for (const SourceTerm& t : s.terms) {
      if (t.constant || t.term.column != c) continue;
      const Domain d = TermDomain(t.term);
      nonzero = nonzero || d == Domain::kNonZero;
      nonnegative = nonnegative || d == Domain::kNonNegative;
      positive = positive || d == Domain::kPositive;
    }
    const std::string& a = s.names.arguments[k];
    if (positive || (nonzero && nonnegative))
      parts.push_back(a + " > 0");
    else if (nonnegative)
      parts.push_back(a + " >= 0");
    else if (nonzero)
      parts.push_back(a + " other than 0");
  }
  if (parts.empty()) return "";
  std::string text = "Defined for ";
  for (size_t k = 0; k < parts.size(); ++k)
    text += (k == 0 ? "" : k + 1 == parts.size() ? " and " : ", ") + parts[k];
  return text + ".";
}

std::vector<std::string> About(const Source& s) {
  const engine::Formula& f = s.f;
  const SourceFacts& facts = s.facts;
  const Names& n = s.names;
  std::vector<std::string> lines;
  auto add = [&](const std::string& text, const std::string& first = "",
                 const std::string& indent = "  ") {
    for (const std::string& l : Wrapped(text, kCommentWidth, first, indent)) lines.push_back(l);
  };
  // A fit of a transformed y: the data's column, and what was fitted.
  const bool back = f.transform != engine::Transform::kNone && f.data_y_column > 0;
  const bool fitted_scale = f.transform == engine::Transform::kNone && f.data_y_column > 0 &&
                            f.data_y_column != f.y_column;
  std::string what = n.function + ": a formula fitted by velto-fit to ";
  if (back)
    what += ColumnText(f, f.data_y_column) + " (the fit is of " +
            engine::TransformedName(f.transform, n.function) + ", turned back here)";
  else if (fitted_scale)
    what += "the transform " + ColumnText(f, f.y_column) + " of " +
            ColumnText(f, f.data_y_column);
  else
    what += ColumnText(f, f.y_column);
  what += n.columns.empty() ? ", a constant." : ", as a function of:";
  add(what);
  for (size_t k = 0; k < n.columns.size(); ++k) {
    const int c = n.columns[k];
    const size_t i = static_cast<size_t>(c);
    std::string arg = n.arguments[k] + ": " + ColumnText(f, c);
    if (i < facts.lo.size() && i < facts.hi.size())
      arg += ", fitted over " + Short(facts.lo[i]) + " to " + Short(facts.hi[i]);
    add(arg + (k + 1 == n.columns.size() ? "." : ";"), "  ", "    ");
  }
  std::string figures = std::to_string(f.points) + " points, " +
                        (f.single ? "single" : "extended") + " precision";
  if (!std::isnan(facts.residual_sd))
    figures += "; residual standard deviation " + Figure(facts.residual_sd) +
               (f.data_y_column > 0 && f.data_y_column != f.y_column
                    ? std::string(" (of the transformed values)")
                    : std::string(" (in the dependent column's units)"));
  else
    figures += "; residual (sum of squared errors) " + Figure(f.residual);
  if (!std::isnan(facts.r2)) figures += ", R^2 " + RSquared(facts.r2);
  add(figures + ".");
  const std::string domain = DomainText(s);
  if (!domain.empty()) add(domain);
  if (!facts.data_file.empty())
    add("Data: " + (facts.data_file == "-" ? std::string("standard input")
                                           : Printable(facts.data_file)));
  if (!facts.command.empty()) add("Command: " + Printable(facts.command), "", "    ");
  return lines;
}

bool Has(const Expr& e, const std::function<bool(const Expr&)>& pred) {
  if (pred(e)) return true;
  for (const Expr& a : e.args)
    if (Has(a, pred)) return true;
  return false;
}

bool Plain(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         std::string_view("-_.,:/=+@%").find(ch) != std::string_view::npos;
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

std::string ShellCommand(int argc, const char* const* argv) {
  std::string out = "velto-fit";
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    bool plain = !a.empty();
    for (char ch : a) plain = plain && Plain(ch);
    out += ' ';
    if (plain) {
      out += a;
      continue;
    }
    out += '\'';
    for (char ch : a) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    out += '\'';
  }
  return out;
}

std::string WriteSource(const engine::Formula& f, Language lang, const SourceFacts& facts) {
  Source s{f, facts, MakeNames(f, lang, {facts.name, facts.order}), {}, {}};
  for (size_t k = 0; k < f.terms.size(); ++k) {
    SourceTerm t;
    t.term = f.terms[k];
    t.constant = IsConstant(f.terms[k]);
    t.coef = k < f.coef.size() ? f.coef[k] : 0.0;
    if (f.single) t.coef = static_cast<float>(t.coef);
    if (!t.constant) t.expr = TermExpression(f.terms[k]);
    s.terms.push_back(std::move(t));
  }
  s.about = About(s);
  switch (lang) {
    case Language::kF77: return WriteF77(s);
    case Language::kF90: return WriteF90(s);
    case Language::kC: return WriteC(s);
    case Language::kCpp: return WriteCpp(s);
    case Language::kPython: return WritePython(s);
    case Language::kJs: return WriteJs(s, false);
    case Language::kJsClassic: return WriteJs(s, true);
    case Language::kR: return WriteR(s);
    case Language::kOctave: return WriteOctave(s);
  }
  return {};
}

}  // namespace velto::codegen
