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

std::string ColumnName(const DataSet& d, int c) { return c == 0 ? std::string() : d.Label(c); }

void Put(std::FILE* out, const std::string& s) { std::fwrite(s.data(), 1, s.size(), out); }

}  // namespace

void WriteJsonReport(std::FILE* out, const DataSet& data, const FitReport& r, bool agreement,
                     double level, int top, const std::string* code) {
  Json doc;
  doc["points"] = data.points;
  doc["precision"] = r.precision == Precision::kSingle ? "single" : "extended";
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
  std::sort(left_out.begin(), left_out.end());
  if (left_out.size() > LineList::kLinesKept) left_out.resize(LineList::kLinesKept);
  doc["rows_left_out_lines"] = left_out.empty() ? rd.passed_over.lines : left_out;
  doc["rows_left_out_missing"] = rd.left_out.count;
  doc["rows_left_out_undefined"] = rd.undefined.count;
  doc["rows_left_out_zero_weight"] = rd.zero_weight.count;
  doc["lines_read_in_part"] = rd.in_part.count;
  doc["lines_read_in_part_lines"] = rd.in_part.lines;
  doc["lines_with_bytes_dropped"] = rd.bytes_dropped.count;
  doc["lines_with_bytes_dropped_lines"] = rd.bytes_dropped.lines;
  doc["fit_precision"] = PrecisionWord(FitPrecision(r));
  doc["statistics_precision"] = PrecisionWord(StatisticsPrecision(r));
  if (r.automatic) doc["steps_precision"] = PrecisionWord(StepsPrecision(r));
  doc["dependent"] = {{"column", r.data_y_column},
                      {"name", data.Label(r.data_y_column)},
                      {"transform", engine::TransformWord(r.transform)},
                      {"fitted", data.Label(r.y_column)}};
  doc["weighted"] = r.weighted;
  Json independent = Json::array();
  for (const int c : r.x_columns) independent.push_back({{"column", c}, {"name", data.Label(c)}});
  doc["independent"] = independent;
  Json columns = Json::array();
  for (int c = 1; c <= data.columns; ++c) {
    const ColumnStats& s = data.stats[static_cast<size_t>(c)];
    columns.push_back({{"name", data.Label(c)},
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
                     {"column_name", ColumnName(data, t.term.column)},
                     {"function", t.term.function},
                     {"name", engine::TermName(t.term)},
                     {"coefficient", Number(t.coefficient)},
                     {"std_error", Number(t.std_error)},
                     {"t", Number(t.t)},
                     {"p", Number(t.p)},
                     {"ci95_low", Number(t.ci95_low)},
                     {"ci95_high", Number(t.ci95_high)}});
  doc["terms"] = terms;
  Json aliased = Json::array();
  for (const engine::FormulaTerm& t : r.aliased)
    aliased.push_back({{"column", t.column},
                       {"column_name", ColumnName(data, t.column)},
                       {"function", t.function},
                       {"name", engine::TermName(t)}});
  doc["aliased"] = aliased;
  if (r.automatic && r.select == Selection::kBest) {
    Json alternatives = Json::array();
    const size_t shown = top < 0 ? r.alternatives.size()
                                 : std::min(r.alternatives.size(), static_cast<size_t>(top));
    for (size_t k = 0; k < shown; ++k) {
      const engine::Alternative& a = r.alternatives[k];
      Json terms_of = Json::array();
      for (const engine::FormulaTerm& t : a.terms)
        terms_of.push_back({{"column", t.column},
                            {"column_name", ColumnName(data, t.column)},
                            {"function", t.function},
                            {"name", engine::TermName(t)}});
      alternatives.push_back({{"terms", terms_of},
                              {"residual", Number(a.residual)},
                              {"criterion", Number(a.criterion)},
                              {"r2_adjusted", Number(a.r2_adjusted)},
                              {"residual_sd", Number(a.residual_sd)}});
    }
    doc["alternatives"] = alternatives;
  }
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
  if (code != nullptr) doc["code"] = *code;
  std::string text = doc.dump();
  if (!agreement) {
    Put(out, text);
    Put(out, "\n");
    return;
  }
  // The rows are written one by one after the rest of the document.
  text.pop_back();  // the closing brace
  Put(out, text);
  Put(out, ",\"agreement\":[");
  bool first = true;
  const Intervals intervals(r, level);
  std::vector<double> at(r.x_columns.empty() ? 1 : static_cast<size_t>(r.x_columns.back()) + 1,
                         0.0);
  ForEachAgreement(data, r, [&](const AgreementRow& a) {
    Json x = Json::array();
    for (size_t j = 0; j < a.x.size(); ++j) {
      x.push_back(Number(a.x[j]));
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
    if (!first) Put(out, ",");
    first = false;
    Put(out, row.dump());
  });
  Put(out, "]}\n");
}

}  // namespace velto::batch
