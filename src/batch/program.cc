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
#include "batch/terms.h"
#include "batch/text_report.h"
#include "codegen/source.h"

namespace velto::batch {

namespace {

constexpr int kMaxIndependent = 8;
constexpr long long kMinPoints = 3;
constexpr double kSingleOverflow = 2.0E+9;  // beyond it the single sums overflow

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
  if (!o.y.empty() && !ResolveColumn(o.y, columns, names, &y, &error))
    return refuse(kBadInput, "-y: " + error);
  std::vector<int> x_given;  // in the order -x gives them
  for (const std::string& spec : o.x) {
    int c = 0;
    if (!ResolveColumn(spec, columns, names, &c, &error)) return refuse(kBadInput, "-x: " + error);
    if (c == y) return refuse(kBadInput, "-x: column " + spec + " is the dependent column");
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
      if (c != y) x_given.push_back(c);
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

  std::vector<int> keep = x;
  keep.push_back(y);
  const int threads = o.threads > 0
                          ? o.threads
                          : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  DataSet data;
  if (!reader.Read(keep, o.precision, threads, &progress, &data, &error))
    return refuse(kBadInput, error);
  progress.Done();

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

  FitRequest request;
  request.precision = o.precision;
  request.automatic = !o.manual;
  request.select = o.select;
  request.y_column = y;
  request.x_columns = x;
  request.terms = terms;
  request.limit = o.max_terms;
  request.trig_columns = trig;
  request.threads = threads;
  FitReport report;
  if (!RunFit(data, request, &progress, &report, &error)) return refuse(kCannotFit, error);
  progress.Done();

  // The report asked for is written even when the plot fails.
  std::string plot_error;
  const bool plotted = o.plot.empty() || WritePlot(o.plot, data, report, &plot_error);
  const std::string code =
      o.code ? codegen::WriteSource(report.formula, o.code_language) : std::string();
  if (!o.predict.empty()) {
    if (!WritePredictions(stdout, o.predict, data, report, x_given, &progress, &error))
      return refuse(kBadInput, error);
  } else if (o.json) {
    WriteJsonReport(stdout, data, report, o.agreement, o.code ? &code : nullptr);
  } else if (o.code) {
    std::fputs(code.c_str(), stdout);
  } else {
    WriteTextReport(stdout, data, report, o.agreement);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    return refuse(kBadInput, "standard output could not be written");
  if (!plotted) return Fail(kBadInput, plot_error);
  return kFitted;
}

}  // namespace velto::batch
