// SPDX-License-Identifier: MIT
#include "batch/json_report.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "batch/agreement.h"
#include "batch/figures_precision.h"
#include "batch/intervals.h"
#include "engine/formula.h"

namespace velto::batch {

namespace {

using Json = nlohmann::ordered_json;

// A double as JSON: null when it is not finite.
Json Number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// The length of the UTF-8 sequence at s[i] (1 to 4), or 0 when the bytes
// there are not one (a stray or overlong byte, a surrogate, beyond U+10FFFF).
size_t Utf8Length(const std::string& s, size_t i) {
  // Plain char may be signed, so bytes are compared as unsigned; otherwise those from 0x80 up
  // could look negative.
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = at(i);
  if (b < 0x80) return 1;
  size_t n = 0;
  unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
  // C0 and C1 could only begin overlong forms and 80 to BF only continue a character, so none of
  // them is accepted as a first byte.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    // The second byte alone settles the special cases: after E0 a value below A0 would be
    // overlong, after ED one above 9F a surrogate. F0 and F4 below are narrowed likewise, against
    // overlong forms and values past U+10FFFF.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // The length test comes first so that a sequence cut off by the end of the string is refused
  // before its missing bytes are read.
  if (i + n > s.size() || at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  return n;
}

// A name as JSON can hold it: valid UTF-8 as it stands; otherwise every byte
// that is not part of a UTF-8 character stands for the character of its
// value (U+0080..U+00FF), and *escaped is set so that the document is
// written with every character outside ASCII as \u00XX.
std::string JsonText(const std::string& s, bool* escaped) {
  std::string out;
  // The loop has no step of its own: a valid character advances i by its length, a stray byte by
  // one, so decoding resumes right after the stray byte.
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8Length(s, i);
    if (n > 0) {
      out.append(s, i, n);
      i += n;
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(s[i++]);
    // The byte's value is written as a two-byte UTF-8 character: E9 gives C0 | 3 = C3, then 80 |
    // 29 = A9, which is U+00E9.
    out += static_cast<char>(0xC0 | (b >> 6));
    out += static_cast<char>(0x80 | (b & 0x3F));
    *escaped = true;
  }
  return out;
}

std::string ColumnName(const DataSet& d, int c, bool* escaped) {
  // Column 0 has no label to look up and gets an empty name.
  return c == 0 ? std::string() : JsonText(d.Label(c), escaped);
}

void Put(std::FILE* out, const std::string& s) { std::fwrite(s.data(), 1, s.size(), out); }

}  // namespace

// Everything except the agreement rows is built in memory and written as one line; those rows are
// then produced and written singly, so they are never all held at once. level matters only when
// agreement is set. A negative top means no limit was given, and code may be null.
void WriteJsonReport(std::FILE* out, const DataSet& data, const FitReport& r, bool agreement,
                     double level, int top, const std::string* code) {
  // JsonText only ever raises this flag, and it decides how the document is dumped, so every label
  // and the code must pass through JsonText before the dump.
  bool escaped = false;  // a name is not UTF-8
  const auto label = [&](int c) { return ColumnName(data, c, &escaped); };
  Json doc;
  doc["points"] = data.points;
  doc["precision"] = r.precision == Precision::kSingle ? "single" : "extended";
  doc["fit_precision"] = PrecisionWord(FitPrecision(r));
  doc["statistics_precision"] = PrecisionWord(StatisticsPrecision(r));
  // Only an automatic fit has selection steps, so this key, like the steps array below, is absent
  // for given terms.
  if (r.automatic) doc["steps_precision"] = PrecisionWord(StepsPrecision(r));
  const Reading& rd = data.reading;
  doc["rows_read"] = rd.rows_read;
  doc["rows_used"] = data.points;
  doc["rows_left_out"] =
      rd.left_out.count + rd.undefined.count + rd.zero_weight.count + rd.passed_over.count;
  // The rows of a table left out for any reason, in their order; in free
  // format the lines passed over.
  std::vector<long long> left_out = rd.left_out.lines;
  left_out.insert(left_out.end(), rd.undefined.lines.begin(), rd.undefined.lines.end());
  left_out.insert(left_out.end(), rd.zero_weight.lines.begin(), rd.zero_weight.lines.end());
  // Three lists were joined end to end; sorting them before the cut below makes the smallest line
  // numbers the ones that stay. The counts written next are not cut.
  std::sort(left_out.begin(), left_out.end());
  if (left_out.size() > LineList::kLinesKept) left_out.resize(LineList::kLinesKept);
  // The lines passed over are reported only when the joined list is empty, although their count is
  // always part of rows_left_out.
  doc["rows_left_out_lines"] = left_out.empty() ? rd.passed_over.lines : left_out;
  doc["rows_left_out_missing"] = rd.left_out.count;
  doc["rows_left_out_undefined"] = rd.undefined.count;
  doc["rows_left_out_zero_weight"] = rd.zero_weight.count;
  doc["lines_read_in_part"] = rd.in_part.count;
  doc["lines_read_in_part_lines"] = rd.in_part.lines;
  doc["lines_with_bytes_dropped"] = rd.bytes_dropped.count;
  doc["lines_with_bytes_dropped_lines"] = rd.bytes_dropped.lines;
  doc["dependent"] = {{"column", r.data_y_column},
                      {"name", label(r.data_y_column)},
                      {"transform", engine::TransformWord(r.transform)},
                      {"fitted", label(r.y_column)}};
  doc["weighted"] = r.weighted;
  Json independent = Json::array();
  for (const int c : r.x_columns) independent.push_back({{"column", c}, {"name", label(c)}});
  doc["independent"] = independent;
  Json columns = Json::array();
  // Columns are numbered from 1, and stats is indexed by that same number.
  for (int c = 1; c <= data.columns; ++c) {
    const ColumnStats& s = data.stats[static_cast<size_t>(c)];
    columns.push_back({{"name", label(c)},
                       {"min", Number(static_cast<double>(s.min))},
                       {"max", Number(static_cast<double>(s.max))},
                       {"mean", Number(s.mean)},
                       {"sd", Number(s.sd)}});
  }
  doc["columns"] = columns;
  if (r.automatic) {
    Json steps = Json::array();
    for (const StepRow& s : r.steps)
      steps.push_back({{"column", s.term.column},
                       {"function", s.term.function},
                       {"name", engine::TermName(s.term)},
                       {"residual", Number(s.residual)},
                       {"compactness", Number(s.compactness)},
                       {"F", Number(s.F)}});
    doc["steps"] = steps;
  }
  Json terms = Json::array();
  for (const TermRow& t : r.terms)
    terms.push_back({{"column", t.term.column},
                     {"column_name", label(t.term.column)},
                     {"function", t.term.function},
                     {"name", engine::TermName(t.term)},
                     {"coefficient", Number(t.coefficient)},
                     {"std_error", Number(t.std_error)},
                     {"t", Number(t.t)},
                     {"p", Number(t.p)},
                     {"ci95_low", Number(t.ci95_low)},
                     {"ci95_high", Number(t.ci95_high)}});
  doc["terms"] = terms;
  // A list of terms without their figures.
  const auto term_list = [&](const std::vector<engine::FormulaTerm>& list) {
    Json items = Json::array();
    for (const engine::FormulaTerm& t : list)
      items.push_back({{"column", t.column},
                       {"column_name", label(t.column)},
                       {"function", t.function},
                       {"name", engine::TermName(t)}});
    return items;
  };
  doc["aliased"] = term_list(r.aliased);
  // The forward rules' candidates only when --top asked for them.
  if (r.automatic && (r.select == Selection::kBest || top >= 0)) {
    Json alternatives = Json::array();
    const size_t shown = top < 0 ? r.alternatives.size()
                                 : std::min(r.alternatives.size(), static_cast<size_t>(top));
    for (size_t k = 0; k < shown; ++k) {
      const engine::Alternative& a = r.alternatives[k];
      alternatives.push_back({{"terms", term_list(a.terms)},
                              {"residual", Number(a.residual)},
                              {"criterion", Number(a.criterion)},
                              {"r2_adjusted", Number(a.r2_adjusted)},
                              {"residual_sd", Number(a.residual_sd)}});
    }
    doc["alternatives"] = alternatives;
  }
  // F_df becomes an array of the numerator and residual degrees of freedom, because its inner list
  // does not begin with a string key. The note is tested before use, since a null pointer cannot
  // be made into a JSON string.
  doc["fit"] = {{"residual", Number(r.fit.residual)},
                {"compactness", Number(r.fit.compactness)},
                {"F", Number(r.fit.F)},
                {"r2", Number(r.fit.r2)},
                {"r2_adjusted", Number(r.fit.r2_adjusted)},
                {"residual_sd", Number(r.fit.residual_sd)},
                {"dof", r.fit.dof},
                {"aic", Number(r.fit.aic)},
                {"bic", Number(r.fit.bic)},
                {"F_statistic", Number(r.fit.F_statistic)},
                {"F_df", {FStatisticDegrees(r), r.fit.dof}},
                {"F_p", Number(r.fit.F_p)},
                {"perfect_fit", r.fit.exact},
                {"press", Number(r.fit.press)},
                {"r2_predicted", Number(r.fit.r2_predicted)},
                {"max_leverage", Number(r.fit.max_leverage)},
                {"max_leverage_point", r.fit.max_leverage_point},
                {"max_cook", Number(r.fit.max_cook)},
                {"max_cook_point", r.fit.max_cook_point},
                {"r2_note", r.fit.r2_note ? Json(r.fit.r2_note) : Json(nullptr)}};
  // Assigning to existing keys keeps their place in the ordered object, so a streamed fit has the
  // same layout as a kept one.
  if (r.streamed) {
    // Not computed: null, with the reason.
    for (const char* key : {"press", "r2_predicted", "max_leverage", "max_leverage_point",
                            "max_cook", "max_cook_point"})
      doc["fit"][key] = nullptr;
    doc["fit"]["per_point_note"] =
        "not computed: the points were fitted in a stream (--sample=all keeps them)";
  }
  if (r.sample_rows > 0)
    doc["sample"] = {{"rows", r.sample_rows}, {"of", data.points}, {"seed", r.sample_seed}};
  // This has to precede the dump, as the code's text may raise escaped.
  if (code != nullptr) doc["code"] = JsonText(*code, &escaped);
  // Indent -1 gives compact output on one line, and escaped turns on ASCII-only writing. The
  // replace handler substitutes U+FFFD for invalid bytes in a string that did not go through
  // JsonText, where the default handler would throw.
  std::string text = doc.dump(-1, ' ', escaped, Json::error_handler_t::replace);
  if (!agreement) {
    Put(out, text);
    Put(out, "\n");
    return;
  }
  // The rows are written one by one after the rest of the document.
  text.pop_back();  // the closing brace
  // The document always holds keys by now, so the comma that follows is valid: {"points":3}
  // continues as {"points":3,"agreement":[.
  Put(out, text);
  Put(out, ",\"agreement\":[");
  bool first = true;
  // Built once for all rows, as the quantile and the one-term formulas depend only on the fit and
  // the level.
  const Intervals intervals(r, level);
  // Indexed by column number, with the last of the ascending x_columns the largest: columns 2 and
  // 5 need 6 slots, and slots 0, 1, 3 and 4 stay 0. Without independent columns one slot remains.
  std::vector<double> at(r.x_columns.empty() ? 1 : static_cast<size_t>(r.x_columns.back()) + 1,
                         0.0);
  ForEachAgreement(data, r, [&](const AgreementRow& a) {
    Json x = Json::array();
    for (size_t j = 0; j < a.x.size(); ++j) {
      x.push_back(Number(a.x[j]));
      // a.x runs parallel to x_columns, so value j goes to the slot of its column. The buffer is
      // reused, each row overwriting the same slots.
      at[static_cast<size_t>(r.x_columns[j])] = a.x[j];
    }
    const Interval v = intervals.At(at);
    const Json row = {{"point", a.point},
                      {"x", x},
                      {"y", Number(a.y)},
                      {"fit", Number(a.fit)},
                      {"error", Number(a.error)},
                      {"residual", Number(a.residual)},
                      {"relative_error", Number(a.relative_error)},
                      {"se", Number(v.se)},
                      {"confidence_low", Number(v.confidence_low)},
                      {"confidence_high", Number(v.confidence_high)},
                      {"prediction_low", Number(v.prediction_low)},
                      {"prediction_high", Number(v.prediction_high)}};
    // The comma goes before every row but the first, so no trailing comma arises and no rows at
    // all leave a valid empty array.
    if (!first) Put(out, ",");
    first = false;
    // A plain dump is enough here whatever escaped says, since a row holds only numbers, nulls and
    // ASCII keys.
    Put(out, row.dump());
  });
  // Closes the array and then the object whose brace was removed above.
  Put(out, "]}\n");
}

}  // namespace velto::batch
