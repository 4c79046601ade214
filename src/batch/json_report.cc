#include "batch/json_report.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "batch/agreement.h"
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
                     const std::string* code) {
  Json doc;
  doc["points"] = data.points;
  doc["precision"] = r.precision == Precision::kSingle ? "single" : "extended";
  const Reading& rd = data.reading;
  doc["rows_read"] = rd.rows_read;
  doc["rows_used"] = data.points;
  doc["rows_left_out"] = rd.left_out.count + rd.passed_over.count;
  doc["rows_left_out_lines"] = rd.left_out.count > 0 ? rd.left_out.lines : rd.passed_over.lines;
  doc["lines_read_in_part"] = rd.in_part.count;
  doc["lines_read_in_part_lines"] = rd.in_part.lines;
  doc["lines_with_bytes_dropped"] = rd.bytes_dropped.count;
  doc["lines_with_bytes_dropped_lines"] = rd.bytes_dropped.lines;
  doc["dependent"] = {{"column", r.y_column}, {"name", data.Label(r.y_column)}};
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
  doc["fit"] = {{"residual", Number(r.fit.residual)},
                {"compactness", Number(r.fit.compactness)},
                {"F", Number(r.fit.F)},
                {"r2", Number(r.fit.r2)},
                {"r2_adjusted", Number(r.fit.r2_adjusted)},
                {"residual_sd", Number(r.fit.residual_sd)},
                {"dof", r.fit.dof},
                {"aic", Number(r.fit.aic)},
                {"bic", Number(r.fit.bic)}};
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
  ForEachAgreement(data, r, [out, &first](const AgreementRow& a) {
    Json x = Json::array();
    for (const double v : a.x) x.push_back(Number(v));
    const Json row = {{"point", a.point},         {"x", x},
                      {"y", Number(a.y)},         {"fit", Number(a.fit)},
                      {"error", Number(a.error)}, {"residual", Number(a.residual)},
                      {"relative_error", Number(a.relative_error)}};
    if (!first) Put(out, ",");
    first = false;
    Put(out, row.dump());
  });
  Put(out, "]}\n");
}

}  // namespace velto::batch
