// SPDX-License-Identifier: MIT
#include "batch/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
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
#include "batch/sample.h"
#include "batch/spool.h"
#include "batch/stream_fit.h"
#include "batch/terms.h"
#include "batch/text_report.h"
#include "codegen/source.h"
#include "engine/catalogue.h"
#include "engine/limits.h"
#include "engine/parallel.h"
#include "engine/quad.h"
#include "engine/selection.h"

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

// A refusal of a stage: the exit status and the message.
struct Refusal {
  int status = kFitted;
  std::string message;
};

Refusal Refuse(int status, const std::string& message) { return {status, message}; }

// The model as the options and the data's columns give it: every column
// resolved and every limit checked before a point is read.
struct Model {
  int y = 1;
  Transform transform = Transform::kNone;  // -y 'log(COL)' and the others
  int weights = 0;                         // the weight column, 0 for none
  std::vector<int> x_given;  // the independent columns in the order -x (or --terms) gives them
  std::vector<int> x;        // the same, ascending
  std::vector<int> trig;     // the columns whose sines and cosines may enter
  std::vector<engine::FormulaTerm> terms;  // --terms
  std::vector<int> keep;     // the columns to read: x, then y, then the weights
  RowRule rule;              // the transform and the weights, for the reader
};

Refusal ResolveModel(const Options& o, int columns, const std::vector<std::string>& names,
                     Model* model) {
  std::string error;
  Model& m = *model;
  std::string y_given;
  if (!ParseDependent(o.y, &y_given, &m.transform, &error)) return Refuse(kBadInput, error);
  if (!y_given.empty() && !ResolveColumn(y_given, columns, names, &m.y, &error))
    return Refuse(kBadInput, "-y: " + error);
  const std::string weight_option = o.weight_kind == WeightKind::kSigma ? "--sigma" : "--weights";
  if (!o.weights.empty()) {
    if (!ResolveColumn(o.weights, columns, names, &m.weights, &error))
      return Refuse(kBadInput, weight_option + ": " + error);
    if (m.weights == m.y)
      return Refuse(kBadInput,
                    weight_option + ": column " + o.weights + " is the dependent column");
  }
  for (const std::string& given : o.x) {
    int c = 0;
    if (!ResolveColumn(given, columns, names, &c, &error)) return Refuse(kBadInput, "-x: " + error);
    if (c == m.y) return Refuse(kBadInput, "-x: column " + given + " is the dependent column");
    if (c == m.weights) return Refuse(kBadInput, "-x: column " + given + " holds the weights");
    if (Contains(m.x_given, c)) return Refuse(kBadInput, "-x: column " + given + " is given twice");
    m.x_given.push_back(c);
  }
  if (o.manual) {
    if (!ParseTerms(o.terms, columns, names, m.y, m.x_given, &m.terms, &error))
      return Refuse(kBadInput, error);
    for (const engine::FormulaTerm& t : m.terms)
      if (t.column != 0 && t.column == m.weights)
        return Refuse(kBadInput, "--terms: column " + o.weights + " holds the weights");
    if (o.x.empty())
      for (const engine::FormulaTerm& t : m.terms)
        if (t.column != 0 && !Contains(m.x_given, t.column)) m.x_given.push_back(t.column);
    if (m.x_given.size() > kMaxIndependent)
      return Refuse(kBadInput, "--terms: the terms use " + std::to_string(m.x_given.size()) +
                                   " independent columns: at most 8, as with -x");
  } else if (o.x.empty()) {
    for (int c = 1; c <= columns; ++c)
      if (c != m.y && c != m.weights) m.x_given.push_back(c);
    if (m.x_given.size() > kMaxIndependent)
      return Refuse(kBadInput, "the data have " + std::to_string(m.x_given.size()) +
                                   " columns besides the dependent one: choose at most 8 with -x");
    if (m.x_given.empty())
      return Refuse(kBadInput, "the data have no column besides the dependent one");
  }
  m.x = m.x_given;
  std::sort(m.x.begin(), m.x.end());
  if (o.trig) {
    if (o.trig_columns.empty()) m.trig = m.x;
    for (const std::string& given : o.trig_columns) {
      int c = 0;
      if (!ResolveColumn(given, columns, names, &c, &error))
        return Refuse(kBadInput, "--trig: " + error);
      if (!Contains(m.x, c))
        return Refuse(kBadInput, "--trig: column " + given + " is not an independent column");
      m.trig.push_back(c);
    }
  }
  m.keep = m.x;
  m.keep.push_back(m.y);
  if (m.weights != 0) m.keep.push_back(m.weights);
  DataSet labels;
  labels.names = names;
  m.rule.y = m.y;
  m.rule.transform = m.transform;
  m.rule.transformed = TransformedName(m.transform, labels.Label(m.y));
  m.rule.weight = m.weights;
  m.rule.kind = o.weight_kind;
  return {};
}

// The checks of the model against the data read: enough points, no
// invariant independent column, the single-precision range, suitable terms.
Refusal CheckData(const Options& o, const Model& m, const DataSet& data) {
  if (data.points < kMinPoints)
    return Refuse(kCannotFit, "too few points: " + std::to_string(data.points) +
                                  " (a fit needs at least " + std::to_string(kMinPoints) + ")" +
                                  ReadingNote(data.reading));
  for (const int c : m.x) {
    const ColumnStats& s = data.stats[static_cast<size_t>(c)];
    if (s.min == s.max)
      return Refuse(kCannotFit, "column " + data.Label(c) + " is invariant: every point holds " +
                                    Shortest(static_cast<double>(s.min)));
  }
  if (o.precision == Precision::kSingle)
    for (const int c : m.keep) {
      const ColumnStats& s = data.stats[static_cast<size_t>(c)];
      const double big =
          std::fmax(std::fabs(static_cast<double>(s.min)), std::fabs(static_cast<double>(s.max)));
      if (!(big < kSingleOverflow))
        return Refuse(kCannotFit, "column " + data.Label(c) +
                                      " is too large for single precision (values of 2.0E+9 or "
                                      "more overflow its sums): use --precision=extended");
    }
  std::string error;
  if (o.manual && !CheckSuitable(m.terms, data, o.precision, &error))
    return Refuse(kCannotFit, error);
  return {};
}

// The report, the predictions or the code on standard output, and the plot.
// command: the command line as a shell reads it, for the source's comment.
Refusal WriteOutputs(const Options& o, const Model& m, const DataSet& data,
                     const FitReport& report, const std::string& command, Progress* progress) {
  std::string error;
  // The report asked for is written even when the plot fails.
  std::string plot_error;
  if (!o.plot.empty()) progress->Stage("writing the plot");
  const bool plotted = o.plot.empty() || WritePlot(o.plot, data, report, &plot_error);
  std::string code;
  if (o.code) {
    // The source's names and its comment: the run's facts.
    codegen::SourceFacts facts;
    facts.name = o.name;
    facts.order = m.x_given;
    facts.lo.assign(static_cast<size_t>(data.columns) + 1, 0.0);
    facts.hi = facts.lo;
    for (const int c : m.x) {
      const ColumnStats& s = data.stats[static_cast<size_t>(c)];
      facts.lo[static_cast<size_t>(c)] = static_cast<double>(s.min);
      facts.hi[static_cast<size_t>(c)] = static_cast<double>(s.max);
    }
    facts.residual_sd = report.fit.residual_sd;
    facts.r2 = report.fit.r2;
    facts.data_file = o.data;
    facts.command = command;
    engine::Formula written = report.formula;
    if (o.code_fitted_scale) written.transform = Transform::kNone;  // the transformed y itself
    code = codegen::WriteSource(written, o.code_language, facts);
  }
  // The line is cleared before standard output is written, which may be the
  // same terminal (the predictions are written as their file is read, with
  // no progress line when standard output is a terminal).
  if (!o.predict.empty()) {
    if (isatty(fileno(stdout))) progress->Done();
    const bool written =
        WritePredictions(stdout, o.predict, data, report, m.x_given, o.level, progress, &error);
    progress->Done();
    if (!written) return Refuse(kBadInput, error);
  } else {
    progress->Done();
    if (o.json)
      WriteJsonReport(stdout, data, report, o.agreement, o.level, o.top_given ? o.top : -1,
                      o.code ? &code : nullptr);
    else if (o.code)
      std::fputs(code.c_str(), stdout);
    else
      WriteTextReport(stdout, data, report, o.agreement, o.top);
  }
  errno = 0;
  const int flushed = std::fflush(stdout);
  const int why = errno;
  if (flushed != 0 || std::ferror(stdout))
    return Refuse(kBadInput, std::string("standard output could not be written: ") +
                                 std::strerror(why != 0 ? why : EIO));
  if (!plotted) return Refuse(kBadInput, plot_error);
  return {};
}

// --trig on a column whose range the sines and cosines do not suit: the
// selection cannot let them in there, and says so.
void TrigNotes(const Options& o, const Model& model, const DataSet& data, Progress* progress) {
  for (const int c : model.trig) {
    const ColumnStats& s = data.stats[static_cast<size_t>(c)];
    const bool suits = o.precision == Precision::kSingle
                           ? engine::SuitableFunctions(static_cast<float>(s.min),
                                                       static_cast<float>(s.max))[engine::kSine]
                           : engine::SuitQ(s.min, s.max, engine::kSine);
    if (suits) continue;
    const double lo = static_cast<double>(s.min), hi = static_cast<double>(s.max);
    progress->Done();
    std::fprintf(stderr,
                 "velto-fit: --trig: the sines and cosines do not suit column %s: its range %s to "
                 "%s has a width of %s and a centre of %s, where they need a width from 1.5 to "
                 "6.3 and a centre from 0 to 3.2; they are not tried "
                 "on it\n",
                 data.Label(c).c_str(), Shortest(lo).c_str(), Shortest(hi).c_str(),
                 Shortest(hi - lo).c_str(), Shortest((lo + hi) / 2).c_str());
  }
}

FitRequest RequestOf(const Options& o, const Model& model, const DataSet& data, int fit_y,
                     engine::Workers* workers) {
  FitRequest request;
  request.precision = o.precision;
  request.automatic = !o.manual;
  request.select = o.select;
  request.y_column = fit_y;
  request.data_y_column = model.y;
  request.transform = model.transform;
  request.x_columns = model.x;
  request.terms = model.terms;
  // No selection takes more terms than the points less one.
  request.limit = static_cast<int>(std::min<long long>(o.max_terms, data.points - 1));
  request.trig_columns = model.trig;
  if (o.top_given) request.top = o.top;
  request.workers = workers;
  return request;
}

// The terms asked for that the fit leaves out are said at once, then the
// outputs written.
Refusal Finish(const Options& o, const Model& model, const DataSet& data, const FitReport& report,
               const std::string& command, Progress* progress) {
  if (o.manual && !report.aliased.empty()) {
    std::string list;
    for (const engine::FormulaTerm& t : report.aliased)
      list += (list.empty() ? "" : ", ") +
              (t.column == 0 ? std::string("1") : data.Label(t.column) + ":" + engine::TermName(t));
    progress->Done();
    std::fprintf(stderr,
                 "velto-fit: aliased and left out, each a combination of the terms before it: "
                 "%s\n",
                 list.c_str());
  }
  return WriteOutputs(o, model, data, report, command, progress);
}

// The kept points' values moved into the read's DataSet (which holds the
// statistics and the reading), as a read without a block hook leaves them.
void TakePoints(DataSet* kept, DataSet* data) {
  if (kept->points == 0) return;
  data->single = std::move(kept->single);
  data->wide.col = std::move(kept->wide.col);
  data->wide.points = data->points;
}

// Whether the data can be read a second time: a regular file (not standard
// input, a pipe or a device).
bool ReadsTwice(const std::string& path) {
  struct stat st {};
  return path != "-" && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The stages of a run after the options: the data source, the model, the
// points, the selection and the fit, the outputs.
//
// Every point is kept in memory with --plot, --agreement, --sample=all and
// in single precision. Otherwise the read keeps at most --sample's N
// points; beyond them --terms adds the points to a fit in a stream as they
// come, and an automatic selection keeps a uniform sample of N (sample.h),
// chooses its terms on it and fits them on every point in a second reading
// of the file, or of standard input spooled on the way (spool.h).
Refusal Run(const Options& o, const std::string& command, Progress* progress) {
  std::string error;
  const bool extended = o.precision == Precision::kExtended;
  const bool bounded = extended && o.sample > 0 && o.plot.empty() && !o.agreement;
  // Data that cannot be read again are spooled for the second reading.
  std::unique_ptr<Spool> spool;
  DataReader reader;
  reader.set_precision(o.precision);
  reader.set_missing(o.missing);
  if (bounded && !o.manual && !ReadsTwice(o.data)) {
    spool = std::make_unique<Spool>();
    int err = 0;
    std::unique_ptr<ByteSource> source = OpenFileSource(o.data, &err);
    if (!source) return Refuse(kBadInput, o.data + ": " + std::strerror(err));
    if (!reader.Open(spool->Tee(std::move(source)),
                     o.data == "-" ? std::string("standard input") : o.data, &error))
      return Refuse(kBadInput, error);
  } else if (!reader.Open(o.data, &error)) {
    return Refuse(kBadInput, error);
  }
  Model model;
  Refusal r = ResolveModel(o, reader.columns(), reader.names(), &model);
  if (r.status != kFitted) return r;

  const int threads = engine::WorkerThreads(o.threads);
  engine::Workers workers(threads);  // the run's threads, started once
  DataSet data;
  reader.set_row_rule(model.rule);
  // The column PrepareResponse gives the values to fit in.
  const int fit_y =
      model.transform == Transform::kNone ? model.y : reader.columns() + 1;
  PointSample kept(bounded ? o.sample : 0, o.seed);
  std::optional<StreamFit> stream;
  if (bounded && o.manual) {
    reader.set_block_sink([&](DataSet* block, std::string*) {
      if (!stream) {
        if (kept.Keeps(block->points)) {
          kept.Add(block);
          return true;
        }
        // More points than are kept: the fit takes them as they come, the
        // points kept first.
        stream.emplace(model.terms, fit_y, model.weights != 0, &workers);
        DataSet& first = kept.kept();
        if (first.points > 0) {
          PrepareResponse(model.rule, o.precision, &first);
          stream->Add(first);
        }
        first = DataSet{};
      }
      PrepareResponse(model.rule, o.precision, block);
      stream->Add(*block);
      return true;
    });
  } else if (bounded) {
    reader.set_block_sink([&kept](DataSet* block, std::string*) {
      kept.Add(block);
      return true;
    });
  }
  if (!reader.Read(model.keep, o.precision, &workers, progress, &data, &error))
    return Refuse(kBadInput, error);
  const bool streamed = stream.has_value() || kept.sampled();
  if (!streamed) TakePoints(&kept.kept(), &data);
  PrepareResponse(model.rule, o.precision, &data);
  r = CheckData(o, model, data);
  if (r.status != kFitted) return r;
  TrigNotes(o, model, data, progress);
  const FitRequest request = RequestOf(o, model, data, fit_y, &workers);
  FitReport report;
  if (!streamed) {
    if (!RunFit(data, request, progress, &report, &error)) return Refuse(kCannotFit, error);
    return Finish(o, model, data, report, command, progress);
  }

  int failed = kCannotFit;  // the status of a refusal of the fit
  FitAll fit_all;
  DataSet* sample = nullptr;
  if (stream) {
    fit_all = [&](const std::vector<engine::FormulaTerm>&, engine::ExtFit* fit, std::string*) {
      *fit = stream->Finish();
      return true;
    };
  } else {
    if (spool && !spool->ok())
      return Refuse(kBadInput, reader.display_name() + " holds " + std::to_string(data.points) +
                                   " points, more than --sample's " + std::to_string(o.sample) +
                                   ": the terms are chosen on a sample and fitted on every "
                                   "point in a second reading, for which its bytes are kept in "
                                   "a temporary file, and " + spool->error() +
                                   " (set TMPDIR, give the data as a file, or --sample=all)");
    sample = &kept.kept();
    sample->stats = data.stats;
    PrepareResponse(model.rule, o.precision, sample);
    report.sample_seed = o.seed;
    // The chosen terms fitted on every point, read again.
    fit_all = [&](const std::vector<engine::FormulaTerm>& terms, engine::ExtFit* fit,
                  std::string* why) {
      DataReader again;
      again.set_precision(o.precision);
      again.set_missing(o.missing);
      failed = kBadInput;
      if (spool) {
        std::unique_ptr<ByteSource> bytes = spool->Again();
        if (bytes == nullptr) {
          *why = spool->error();
          return false;
        }
        if (!again.Open(std::move(bytes), reader.display_name(), why)) return false;
      } else if (!again.Open(o.data, why)) {
        return false;
      }
      again.set_row_rule(model.rule);
      StreamFit all(terms, fit_y, model.weights != 0, &workers);
      again.set_block_sink([&](DataSet* block, std::string*) {
        PrepareResponse(model.rule, o.precision, block);
        all.Add(*block);
        return true;
      });
      DataSet second;
      if (progress) progress->Stage("reading the points again for the final fit");
      if (!again.Read(model.keep, o.precision, &workers, progress, &second, why)) return false;
      if (second.points != data.points) {
        *why = reader.display_name() + " changed between its two readings: " +
               std::to_string(data.points) + " points, then " + std::to_string(second.points);
        return false;
      }
      failed = kCannotFit;
      *fit = all.Finish();
      return true;
    };
  }
  const unsigned long long seed = report.sample_seed;
  if (!RunStreamedFit(data, sample, request, fit_all, progress, &report, &error))
    return Refuse(failed, error);
  report.sample_seed = seed;
  return Finish(o, model, data, report, command, progress);
}

// The whole run; a refusal comes back as its status and message, and every
// exception goes on to VeltoFit (the progress line cleared on the way out).
Refusal Main(int argc, char** argv) {
  Options o;
  std::string error;
  switch (ParseOptions(argc, argv, &o, &error)) {
    case ParseStatus::kBad:
      return Refuse(kBadInput, error + " (velto-fit --help lists the options)");
    case ParseStatus::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return {};
    case ParseStatus::kVersion:
      std::printf("velto-fit %s\n", VELTO_VERSION);
      return {};
    case ParseStatus::kRun:
      break;
  }
  static char buffer[1 << 20];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  Progress progress(Progress::StderrIsTerminal());
  const Refusal r = Run(o, codegen::ShellCommand(argc, argv), &progress);
  progress.Done();
  return r;
}

}  // namespace

void StopInconsistent(std::string_view text) { throw InternalError(std::string(text)); }

int VeltoFit(int argc, char** argv) {
  engine::SetConsistencyStop(&StopInconsistent);
  // The one error barrier: every refusal and every exception ends here.
  std::string message;
  int status = kFitted;
  try {
    const Refusal r = Main(argc, argv);
    status = r.status;
    message = r.message;
  } catch (const std::bad_alloc&) {
    status = kBadInput;
    message = "out of memory: the data and the model need more memory than there is";
  } catch (const std::exception& e) {  // InternalError among them
    status = kBadInput;
    message = std::string("internal error, please report it: ") + e.what();
  } catch (...) {
    status = kBadInput;
    message = "internal error, please report it";
  }
  return status == kFitted ? kFitted : Fail(status, message);
}

}  // namespace velto::batch
