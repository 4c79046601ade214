// SPDX-License-Identifier: MIT
#include "batch/terms.h"

#include <cstdlib>

#include "batch/column_ref.h"
#include "batch/number_format.h"
#include "batch/options.h"
#include "engine/catalogue.h"
#include "engine/limits.h"

namespace velto::batch {

namespace {

using engine::FormulaTerm;
using engine::Quad;

using engine::kFunctions;
// Turns the text of a term list into terms, writes terms back as text for messages, and checks
// them against the ranges of their columns. ParseTerms splits the list, resolves each column, lets
// ParseFunction read the function and then applies the rules on columns and repeats. Terms are
// kept in one normal form: the constant is column 0 with function 1, and a power with a catalogue
// number is stored under that number. The test for repeats relies on this. Parsing and checking
// stop at the first fault and leave its message in *error.
constexpr int kMaxPower = 20;

// Upper case without blanks: the form names are compared in.
std::string Canonical(const std::string& s) {
  std::string out;
  // Only a to z are changed, whatever the locale, and only the space is dropped: a tab stays and
  // spoils the match.
  for (const char c : s)
    if (c != ' ') out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return out;
}

std::string CatalogueName(int n) {
  const std::string_view name = FUNNAM(n);
  // Trailing blanks are cut; a name of blanks alone gives an empty string.
  const size_t end = name.find_last_not_of(' ');
  return std::string(name.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// The catalogue number of the integer power x**k, or 0 when it has none.
int CataloguePower(int k) {
  if (k >= 1 && k <= 9) return k + 1;     // "X" is 2, "X**9" is 10
  if (k <= -1 && k >= -9) return 10 - k;  // "X**(-1)" is 11
  // A power such as 12 has no number; the caller then keeps it as a power term.
  return 0;
}

// F of a term: a number, a catalogue name or X**k. false: not one of them.
bool ParseFunction(const std::string& text, FormulaTerm* t, std::string* error) {
  const std::string f = Canonical(text);
  if (!f.empty() && f.find_first_not_of("0123456789") == std::string::npos) {
    // More than three digits count as 0 and are refused, so atoi cannot overflow; 007 is still
    // read as 7.
    const int n = f.size() <= 3 ? std::atoi(f.c_str()) : 0;
    if (n < 1 || n > kFunctions) {
      *error = "no catalogue function " + text + " (1 to " + std::to_string(kFunctions) + ")";
      return false;
    }
    t->function = n;
    return true;
  }
  // Both sides go through Canonical, so the catalogue's own blanks and case do not matter either.
  for (int n = 1; n <= kFunctions; ++n)
    if (Canonical(CatalogueName(n)) == f) {
      t->function = n;
      return true;
    }
  if (f == "1") {
    t->function = 1;
    return true;
  }
  if (f.rfind("X**", 0) == 0) {
    std::string k = f.substr(3);
    // One pair of brackets is taken off: X**(-3) leaves -3.
    if (k.size() >= 2 && k.front() == '(' && k.back() == ')') k = k.substr(1, k.size() - 2);
    // Counts the characters after a sign, and the check below starts there: for -12 it is 2, so
    // the search begins at index 1.
    size_t digits = k.size();
    if (!k.empty() && (k[0] == '-' || k[0] == '+')) --digits;
    if (digits >= 1 && digits <= 3 &&
        k.find_first_not_of("0123456789", k.size() - digits) == std::string::npos) {
      const int power = std::atoi(k.c_str());
      if (power == 0 || power < -kMaxPower || power > kMaxPower) {
        *error = "the power in " + text + " is not from -20 to 20 or is 0 (the constant is 1)";
        return false;
      }
      t->function = CataloguePower(power);
      // The power is kept only where no catalogue function serves: X**-3 becomes function 13 with
      // power 0, X**12 function 0 with power 12.
      t->power = t->function == 0 ? power : 0;
      return true;
    }
  }
  *error = "no catalogue function " + text + " (a number 1.." + std::to_string(kFunctions) +
           ", a name such as ALOG(X) or X**(-1), or X**k)";
  return false;
}

// Comparing the fields is enough because parsing has already brought equal terms to one form.
bool SameTerm(const FormulaTerm& a, const FormulaTerm& b) {
  return a.column == b.column && a.function == b.function && a.power == b.power;
}

}  // namespace

std::string TermText(const FormulaTerm& t, const DataSet& data) {
  if (t.column == 0 || t.function == 1) return "1";
  return data.Label(t.column) + ":" + engine::TermName(t);
}

bool ParseTerms(const std::string& list, int columns, const std::vector<std::string>& names,
                int y_column, const std::vector<int>& allowed, std::vector<FormulaTerm>* terms,
                std::string* error) {
  // After a failure the list holds the terms read before the faulty one, so callers must go by the
  // result.
  terms->clear();
  for (const std::string& item : SplitList(list)) {
    if (item.empty()) {
      *error = "--terms: an empty term in " + list;
      return false;
    }
    FormulaTerm t;
    // Split at the last colon, so a column name may itself hold colons: a:b:X is function X of
    // column a:b.
    const size_t colon = item.rfind(':');
    if (colon == std::string::npos) {
      if (item != "1") {
        *error = "--terms: " + item + " is neither 1 nor COL:F";
        return false;
      }
      t.column = 0;
      t.function = 1;
    } else {
      std::string why;
      if (!ResolveColumn(item.substr(0, colon), columns, names, &t.column, &why) ||
          !ParseFunction(item.substr(colon + 1), &t, &why)) {
        *error = "--terms: " + item + ": " + why;
        return false;
      }
      // The constant drops its column before the column rules are applied, so COL:1 passes even
      // for the dependent column, though the column must still exist.
      if (t.function == 1) {
        t.column = 0;
      } else if (t.column == y_column) {
        *error = "--terms: " + item + ": column " + std::to_string(t.column) +
                 " is the dependent column";
        return false;
      } else if (!allowed.empty()) {
        // An empty list of allowed columns sets no limit.
        bool in = false;
        for (const int c : allowed) in = in || c == t.column;
        if (!in) {
          *error = "--terms: " + item + ": column " + std::to_string(t.column) +
                   " is not among the independent columns of -x";
          return false;
        }
      }
    }
    // The normal form makes different spellings meet here: x:X**2 repeats x:3, and x:1 repeats 1.
    for (const FormulaTerm& u : *terms)
      if (SameTerm(u, t)) {
        *error = t.column == 0 ? std::string("--terms: the constant is given twice")
                               : "--terms: " + item + " is given twice";
        return false;
      }
    terms->push_back(t);
  }
  return true;
}

bool Suits(const FormulaTerm& t, Quad lo, Quad hi, Precision p) {
  if (t.column == 0 || t.function == 1) return true;
  // A power term has no catalogue number to give SUIT, so it takes the other rule even in single
  // precision.
  if (p == Precision::kSingle && t.function != 0)
    return SUIT(static_cast<float>(lo), static_cast<float>(hi), t.function);
  return engine::SuitTermQ(lo, hi, t);
}

bool CheckSuitable(const std::vector<FormulaTerm>& terms, const DataSet& data, Precision p,
                   std::string* error) {
  for (const FormulaTerm& t : terms) {
    // The constant has no range to check, and its column 0 must not be looked up in the
    // statistics.
    if (t.column == 0 || t.function == 1) continue;
    const ColumnStats& s = data.stats[static_cast<size_t>(t.column)];
    if (!Suits(t, s.min, s.max, p)) {
      *error = "the term " + TermText(t, data) + " does not suit the range of column " +
               std::to_string(t.column) + " (" + Shortest(static_cast<double>(s.min)) + " to " +
               Shortest(static_cast<double>(s.max)) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace velto::batch
