#include "batch/program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "batch/column_ref.h"
#include "batch/data_reader.h"
#include "batch/fit_run.h"
#include "batch/json_report.h"
#include "batch/number_format.h"
#include "batch/options.h"
#include "batch/plot_output.h"
#include "batch/predict.h"
#include "batch/progress.h"
#include "batch/response.h"
#include "batch/terms.h"
#include "batch/text_report.h"
#include "codegen/source.h"
#include "engine/limits.h"

namespace velto::batch {

namespace {

using engine::kMaxIndependent;
using engine::kMinPoints;
using engine::kSingleOverflow;

int Fail(int status, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "velto-fit: %s\n", message.c_str());
  return status;
}

bool Contains(const std::vector<int>& v, int c) {
  return std::find(v.begin(), v.end(), c) != v.end();
}

}  // namespace

int VeltoFit(int argc, char** argv) {
  Options o;
  std::string error;
  switch (ParseOptions(argc, argv, &o, &error)) {
    case ParseStatus::kBad:
      return Fail(kBadInput, error + " (velto-fit --help lists the options)");
    case ParseStatus::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return kFitted;
    case ParseStatus::kVersion:
      std::printf("velto-fit %s\n", VELTO_VERSION);
      return kFitted;
    case ParseStatus::kRun:
      break;
  }
  static char buffer[1 << 20];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  Progress progress(Progress::StderrIsTerminal());
  // A refusal from here on first clears a progress line.
  auto refuse = [&progress](int status, const std::string& message) {
    progress.Done();
    return Fail(status, message);
  };

  DataReader reader;
  reader.set_precision(o.precision);
  reader.set_missing(o.missing);
  if (!reader.Open(o.data, &error)) return refuse(kBadInput, error);
  const int columns = reader.columns();
  const std::vector<std::string>& names = reader.names();

  int y = 1;
  std::string y_spec;
  Transform transform = Transform::kNone;
  if (!ParseDependent(o.y, &y_spec, &transform, &error)) return refuse(kBadInput, error);
  if (!y_spec.empty() && !ResolveColumn(y_spec, columns, names, &y, &error))
    return refuse(kBadInput, "-y: " + error);
  int weight_column = 0;
  const char* weight_option = o.weight_kind == WeightKind::kSigma ? "--sigma" : "--weights";
  if (!o.weights.empty()) {
    if (!ResolveColumn(o.weights, columns, names, &weight_column, &error))
      return refuse(kBadInput, std::string(weight_option) + ": " + error);
    if (weight_column == y)
      return refuse(kBadInput, std::string(weight_option) + ": column " + o.weights +
                                   " is the dependent column");
  }
  std::vector<int> x_given;  // in the order -x gives them
  for (const std::string& spec : o.x) {
    int c = 0;
    if (!ResolveColumn(spec, columns, names, &c, &error)) return refuse(kBadInput, "-x: " + error);
    if (c == y) return refuse(kBadInput, "-x: column " + spec + " is the dependent column");
    if (c == weight_column)
      return refuse(kBadInput, "-x: column " + spec + " holds the weights");
    if (Contains(x_given, c)) return refuse(kBadInput, "-x: column " + spec + " is given twice");
    x_given.push_back(c);
  }
  std::vector<engine::FormulaTerm> terms;
  if (o.manual) {
    if (!ParseTerms(o.terms, columns, names, y, x_given, &terms, &error))
      return refuse(kBadInput, error);
    if (o.x.empty())
      for (const engine::FormulaTerm& t : terms)
        if (t.column != 0 && !Contains(x_given, t.column)) x_given.push_back(t.column);
  } else if (o.x.empty()) {
    for (int c = 1; c <= columns; ++c)
      if (c != y && c != weight_column) x_given.push_back(c);
    if (x_given.size() > kMaxIndependent)
      return refuse(kBadInput, "the data have " + std::to_string(x_given.size()) +
                                   " columns besides the dependent one: choose at most 8 with -x");
    if (x_given.empty())
      return refuse(kBadInput, "the data have no column besides the dependent one");
  }
  std::vector<int> x = x_given;
  std::sort(x.begin(), x.end());
  std::vector<int> trig;
  if (o.trig) {
    if (o.trig_columns.empty()) trig = x;
    for (const std::string& spec : o.trig_columns) {
      int c = 0;
      if (!ResolveColumn(spec, columns, names, &c, &error))
        return refuse(kBadInput, "--trig: " + error);
      if (!Contains(x, c))
        return refuse(kBadInput, "--trig: column " + spec + " is not an independent column");
      trig.push_back(c);
    }
  }

  if (o.manual && weight_column != 0)
    for (const engine::FormulaTerm& t : terms)
      if (t.column == weight_column)
        return refuse(kBadInput, "--terms: column " + o.weights + " holds the weights");
  std::vector<int> keep = x;
  keep.push_back(y);
  if (weight_column != 0) keep.push_back(weight_column);
  RowRule rule;
  rule.y = y;
  rule.transform = transform;
  DataSet labels;
  labels.names = names;
  rule.transformed = TransformedName(transform, labels.Label(y));
  rule.weight = weight_column;
  rule.kind = o.weight_kind;
  reader.set_row_rule(rule);
  const int threads = o.threads > 0
                          ? o.threads
                          : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  DataSet data;
  if (!reader.Read(keep, o.precision, threads, &progress, &data, &error))
    return refuse(kBadInput, error);
  progress.Done();
  const int fit_y = PrepareResponse(rule, o.precision, &data);

  if (data.points < kMinPoints)
    return refuse(kCannotFit, "too few points: " + std::to_string(data.points) +
                                  " (a fit needs at least " + std::to_string(kMinPoints) + ")" +
                                  ReadingNote(data.reading));
  for (const int c : x) {
    const ColumnStats& s = data.stats[static_cast<size_t>(c)];
    if (s.min == s.max)
      return refuse(kCannotFit, "column " + data.Label(c) + " is invariant: every point holds " +
                                    Shortest(static_cast<double>(s.min)));
  }
  if (o.precision == Precision::kSingle)
    for (const int c : keep) {
      const ColumnStats& s = data.stats[static_cast<size_t>(c)];
      const double big =
          std::fmax(std::fabs(static_cast<double>(s.min)), std::fabs(static_cast<double>(s.max)));
      if (!(big < kSingleOverflow))
        return refuse(kCannotFit, "column " + data.Label(c) +
                                      " is too large for single precision (values of 2.0E+9 or "
                                      "more overflow its sums): use --precision=extended");
    }
  if (o.manual && !CheckSuitable(terms, data, o.precision, &error))
    return refuse(kCannotFit, error);

  if (weight_column != 0 && !o.manual && o.select == Selection::kVelto)
    return refuse(kBadInput, "--select=velto weighs every point alike, as the interactive "
                             "program does: use the best search (the default) or --terms with "
                             "weights");
  FitRequest request;
  request.precision = o.precision;
  request.automatic = !o.manual;
  request.select = o.select;
  request.y_column = fit_y;
  request.data_y_column = y;
  request.transform = transform;
  request.x_columns = x;
  request.terms = terms;
  request.limit = o.max_terms;
  request.trig_columns = trig;
  request.threads = threads;
  FitReport report;
  if (!RunFit(data, request, &progress, &report, &error)) return refuse(kCannotFit, error);
  progress.Done();
  if (o.manual && !report.aliased.empty()) {
    // The terms asked for that the fit leaves out are said at once.
    std::string list;
    for (const engine::FormulaTerm& t : report.aliased)
      list += (list.empty() ? "" : ", ") +
               (t.column == 0 ? std::string("1") : data.Label(t.column) + ":" + engine::TermName(t));
    std::fprintf(stderr,
                 "velto-fit: aliased and left out, each a combination of the terms before it: "
                 "%s\n",
                 list.c_str());
  }

  // The report asked for is written even when the plot fails.
  std::string plot_error;
  const bool plotted = o.plot.empty() || WritePlot(o.plot, data, report, &plot_error);
  std::string code;
  if (o.code) {
    // The source's names and its comment: the run's facts.
    codegen::SourceFacts facts;
    facts.name = o.name;
    facts.order = x_given;
    facts.lo.assign(static_cast<size_t>(columns) + 1, 0.0);
    facts.hi = facts.lo;
    for (const int c : x) {
      facts.lo[static_cast<size_t>(c)] = static_cast<double>(data.stats[static_cast<size_t>(c)].min);
      facts.hi[static_cast<size_t>(c)] = static_cast<double>(data.stats[static_cast<size_t>(c)].max);
    }
    facts.residual_sd = report.fit.residual_sd;
    facts.r2 = report.fit.r2;
    facts.data_file = o.data;
    facts.command = codegen::ShellCommand(argc, argv);
    engine::Formula written = report.formula;
    if (o.code_fitted_scale) written.transform = Transform::kNone;  // the transformed y itself
    code = codegen::WriteSource(written, o.code_language, facts);
  }
  if (!o.predict.empty()) {
    if (!WritePredictions(stdout, o.predict, data, report, x_given, o.level, &progress, &error))
      return refuse(kBadInput, error);
  } else if (o.json) {
    WriteJsonReport(stdout, data, report, o.agreement, o.level, o.top_given ? o.top : -1,
                    o.code ? &code : nullptr);
  } else if (o.code) {
    std::fputs(code.c_str(), stdout);
  } else {
    WriteTextReport(stdout, data, report, o.agreement, o.top);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    return refuse(kBadInput, "standard output could not be written");
  if (!plotted) return Fail(kBadInput, plot_error);
  return kFitted;
}

}  // namespace velto::batch
