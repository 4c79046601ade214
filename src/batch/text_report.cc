// SPDX-License-Identifier: MIT
#include "batch/text_report.h"

#include <cmath>
#include <string>

#include "batch/agreement.h"
#include "batch/figures_precision.h"
#include "batch/number_format.h"
#include "batch/terms.h"
#include "engine/formula.h"
#include "engine/statistics.h"

namespace velto::batch {

namespace {

// Writes a finished fit as plain text to a stdio stream. WriteTextReport goes through the sections
// in a fixed order, from the heading and the column ranges through the steps, the fit and its
// statistics to the agreement table and the close alternatives. The helpers build each row as a
// string, which Line then writes. Fields are filled with blanks but never cut by Pad and Right, so
// a long name shifts the rest of its row instead of losing letters. The fit is taken from the
// report as it stands; only the agreement rows are worked out while printing.
std::string Pad(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// The blanks go in front, so that numbers line up at their last digit: 7 in width 3 gets two
// blanks before it.
std::string Right(std::string s, size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// The parts one after another (string + string is avoided: g++ 12 warns
// falsely on a literal added to a temporary).
template <class... Parts>
std::string Cat(const Parts&... parts) {
  // The fold appends the parts from left to right. Each must be something append takes by itself,
  // so numbers have to be turned into text first.
  std::string s;
  (s.append(parts), ...);
  return s;
}

// The common shape of a table figure: 12 characters wide with 5 digits after the point, as in
// 1.00000E+00 behind one blank.
std::string E12(double v) { return SciField(v, 12, 5); }

// A row of the interactive program's term tables: I3, 4X, "X=X", I1, 3X,
// A12 (the column may take more than one digit here).
std::string TermLead(int k, const engine::FormulaTerm& t) {
  // With a one-digit column the lead is 26 characters long; each further digit moves the rest of
  // the row by one.
  return Cat(Right(std::to_string(k), 3), "    X=X", std::to_string(t.column), "   ",
             Pad(engine::TermName(t), 12));
}

// The length is passed along, so the text needs no closing null and is not read as a format.
void Line(std::FILE* out, const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), out);
  std::fputc('\n', out);
}

// The lines above the term table of an automatic selection: which
// selection made the steps, in which arithmetic, and whether its last row
// is the fit printed below it. It is not where the selection worked in
// other arithmetic, nor where the forward rules' fit of the terms in their
// order of choice differs from the fit of the same terms sorted.
void StepsTitle(std::FILE* out, const FitReport& r) {
  const bool velto = r.select == Selection::kVelto;
  const FiguresPrecision steps = StepsPrecision(r);
  const bool other = steps != FitPrecision(r);
  // An exact comparison is meant here: the same terms added in another order may differ in the
  // last bits, and even that makes the two printed residuals disagree. The test for emptiness must
  // come first, since back() needs a step.
  const bool differs = !r.steps.empty() && r.steps.back().residual != r.fit.residual;
  // The semicolon is added just when one of the two lines below follows to finish the sentence.
  Line(out, Cat(velto ? "the steps of the forward selection, in "
                      : "the steps of the best-subset search, in ",
                PrecisionName(steps), other || differs ? ";" : ""));
  const char* whose = velto ? "selection" : "search";
  // Where both hold, only the difference in precision is told, since it already explains why the
  // residuals differ.
  if (other) {
    Line(out, Cat("its last row is the ", whose, "'s own fit, not the ",
                  PrecisionWord(FitPrecision(r)), "-precision fit below"));
  } else if (differs) {
    Line(out, Cat("its last row is the ", whose,
                  "'s own fit, not the fit below of the same terms in sorted order"));
  }
}

// The terms of a model in one line: "1, x:ALOG(X), z:X".
std::string TermList(const DataSet& data, const std::vector<engine::FormulaTerm>& terms) {
  std::string s;
  for (const engine::FormulaTerm& t : terms)
    s += Cat(s.empty() ? "" : ", ",
             t.column == 0 || t.function == 1 ? std::string("1")
                                              : Cat(data.Label(t.column), ":", engine::TermName(t)));
  return s;
}

// A figure in a field of width w, or "-" where there is none.
std::string FigureField(double v, int w, int d) {
  // Infinities and NaN alike become a dash, set at the right edge so that the column stays
  // aligned.
  return std::isfinite(v) ? SciField(v, w, d) : Right("-", static_cast<size_t>(w));
}

// The close alternatives, the first `top`: the best-subset search's models,
// or the forward rules' best candidates of the step that added the last term.
void Alternatives(std::FILE* out, const DataSet& data, const FitReport& r, int top) {
  // Returning before the blank line leaves no trace of an empty section. It also keeps a negative
  // top from becoming a huge count in the cast below.
  if (r.alternatives.empty() || top <= 0) return;
  Line(out, "");
  if (r.select == Selection::kBest)
    Line(out, Cat("the close alternatives of the best-subset search, by its criterion (lower is "
                  "better), in quadruple precision; the model chosen first"));
  else
    Line(out, Cat("the best candidates of the last step of the forward rules, by the step's score "
                  "(higher is better); the term chosen first, its residual that of the step"));
  Line(out, "rank    criterion      residual  adj. R-squared  resid. s.d.  terms");
  const size_t shown = std::min(r.alternatives.size(), static_cast<size_t>(top));
  for (size_t k = 0; k < shown; ++k) {
    // The alternatives are printed in the order they are stored, so the rank is just the position
    // plus one.
    const engine::Alternative& a = r.alternatives[k];
    Line(out, Cat(Right(std::to_string(k + 1), 4), " ", FigureField(a.criterion, 12, 5), " ",
                  FigureField(a.residual, 13, 6), " ", FigureField(a.r2_adjusted, 15, 8), " ",
                  FigureField(a.residual_sd, 12, 5), "  ", TermList(data, a.terms)));
  }
  // Tells how many were held back: with 20 alternatives and a top of 5, it says 15 more.
  if (shown < r.alternatives.size())
    Line(out, Cat("(", std::to_string(r.alternatives.size() - shown),
                  " more with --top or in the JSON report)"));
}

}  // namespace

// The flag decides only about the agreement table. The alternatives close the report in either
// case, cut to the first top of them.
void WriteTextReport(std::FILE* out, const DataSet& data, const FitReport& r, bool agreement,
                     int top) {
  const bool single = r.precision == Precision::kSingle;
  // Begins the heading, such as y = F(x, z; the bracket is closed where the line is written.
  std::string model = Cat(data.Label(r.y_column), " = F(");
  for (size_t j = 0; j < r.x_columns.size(); ++j)
    model.append(j ? ", " : "").append(data.Label(r.x_columns[j]));
  // Whether the terms were chosen automatically is asked first, because the kind of selection says
  // nothing about terms that were given.
  const char* how = !r.automatic                    ? "terms given"
                    : r.select == Selection::kVelto ? "the velto forward rules"
                                                    : "best-subset search";
  Line(out, Cat(model, "): ", std::to_string(data.points), " points, ",
                single ? "single" : "extended", " precision, ", how));
  for (const std::string& note : ReadingLines(data.reading)) Line(out, note);
  // With a transform, y_column is the column that was fitted and data_y_column the one on the
  // data's own scale. The note tells the reader which parts of the report use which.
  if (r.transform != engine::Transform::kNone)
    Line(out, Cat("the fit and its statistics are of ", data.Label(r.y_column),
                  "; the agreement, the predictions and the plot show ",
                  data.Label(r.data_y_column), " on its own scale"));
  if (r.weighted)
    Line(out, "weighted least squares: the residual, R-squared and every statistic are "
              "weighted");
  // A count of 0 means no sample was used for the choice, and no note is written.
  if (r.sample_rows > 0)
    Line(out, Cat("the terms were chosen on a sample of ", std::to_string(r.sample_rows), " of ",
                  std::to_string(data.points), " rows with seed ", std::to_string(r.sample_seed),
                  "; the steps and the models of the search are of the sample, the fit of "
                  "every row"));

  Line(out, "");
  Line(out, Cat("the columns, in ", PrecisionName(FitPrecision(r))));
  Line(out, "col    minimum      maximum      average     std. dev.   name");
  // Columns count from 1, since 0 stands for the constant in a term; the entry at index 0 of the
  // statistics is therefore passed over.
  for (int c = 1; c <= data.columns; ++c) {
    const ColumnStats& s = data.stats[static_cast<size_t>(c)];
    Line(out, Cat(Right(std::to_string(c), 3), " ", E12(static_cast<double>(s.min)), " ",
                  E12(static_cast<double>(s.max)), " ", E12(s.mean), " ", E12(s.sd), "  ",
                  data.Label(c)));
  }

  // Given terms have no steps, so the whole section is left out for them.
  if (r.automatic) {
    Line(out, "");
    StepsTitle(out, r);
    Line(out, "term variable function        residual   compactness    F-value");
    // Row 0 is the model before any term: its residual is the total, and its compactness of 1 and
    // F-value of 0 are fixed text. The steps then count from 1.
    Line(out, Cat("  0    none   none         ", E12(r.total), "  1.00000E+00  0.00000E+00"));
    int k = 0;
    for (const StepRow& s : r.steps)
      Line(out, Cat(TermLead(++k, s.term), " ", E12(s.residual), " ", E12(s.compactness), " ",
                    E12(s.F)));
  }

  Line(out, "");
  Line(out, Cat("the fit, in ", PrecisionName(FitPrecision(r))));
  Line(out, "term variable function      coefficient");
  int k = 0;
  for (const TermRow& t : r.terms) Line(out, Cat(TermLead(++k, t.term), " ", E12(t.coefficient)));
  // Terms that were left out appear by name only, since they have no coefficient. The constant is
  // told apart by its column 0, which has no label to print.
  if (!r.aliased.empty()) {
    std::string names;
    for (const engine::FormulaTerm& t : r.aliased)
      names += Cat(names.empty() ? "" : ", ", t.column == 0 ? std::string("the constant")
                                                            : Cat(data.Label(t.column), ":",
                                                                  engine::TermName(t)));
    Line(out, Cat("aliased and left out (each a combination of the terms before it): ", names));
  }
  Line(out, "");
  Line(out, "    residual   compactness    F-value");
  Line(out, Cat(" ", E12(r.fit.residual), " ", E12(r.fit.compactness), " ", E12(r.fit.F)));

  Line(out, "");
  Line(out, Cat("the statistics of the fit, in ", PrecisionName(StatisticsPrecision(r))));
  Line(out,
       "term variable function                  coefficient   std. error      t value"
       "      p value   95% interval from          to");
  // The count starts again, so a term has the same number here as in the table of coefficients
  // above.
  k = 0;
  // The coefficient gets 16 digits after the point here, 17 significant ones, which is enough to
  // tell any double from its neighbours; the table above shows only 6 significant digits. The
  // constant has a dash for its column.
  for (const TermRow& t : r.terms)
    Line(out,
         Cat(Right(std::to_string(++k), 4), " ",
             Pad(t.term.column == 0 ? std::string("-") : data.Label(t.term.column), 8), " ",
             Pad(engine::TermName(t.term), 12), " ", SciField(t.coefficient, 24, 16), " ",
             SciField(t.std_error, 12, 5), " ", SciField(t.t, 12, 5), " ", SciField(t.p, 12, 5),
             " ", SciField(t.ci95_low, 13, 6), " ", SciField(t.ci95_high, 13, 6)));
  Line(out, "");
  Line(out, Cat("R-squared            ", Sci(r.fit.r2, 10)));
  Line(out, Cat("adjusted R-squared   ", Sci(r.fit.r2_adjusted, 10)));
  Line(out, Cat("residual std. dev.   ", Sci(r.fit.residual_sd, 10)));
  Line(out, Cat("degrees of freedom   ", std::to_string(r.fit.dof)));
  Line(out, Cat("AIC                  ", Sci(r.fit.aic, 10)));
  Line(out, Cat("BIC                  ", Sci(r.fit.bic, 10)));
  // The line is left out when there are no degrees of freedom for the model, and also for an exact
  // fit. Here df1 belongs to the numerator and the residual's degrees to the denominator.
  if (const long long df1 = FStatisticDegrees(r); df1 > 0 && !r.fit.exact)
    Line(out, Cat("F about the mean     ", Sci(r.fit.F_statistic, 10), " on ",
                  std::to_string(df1), " and ", std::to_string(r.fit.dof),
                  " degrees of freedom, p value ", Sci(r.fit.F_p, 5)));
  // A streamed fit has no points left to work these out from: StreamFit::Finish sets the figures
  // to NaN and their points to 0. Words are printed in place of such values.
  if (r.streamed) {
    Line(out, "PRESS, predicted R-squared, leverage and Cook's distance: not computed (the");
    Line(out, "points were fitted in a stream; --sample=all keeps them and gives these)");
  } else {
    Line(out, Cat("PRESS                ", Sci(r.fit.press, 10)));
    Line(out, Cat("predicted R-squared  ", Sci(r.fit.r2_predicted, 10)));
    Line(out, Cat("largest leverage     ", Sci(r.fit.max_leverage, 10), " at point ",
                  std::to_string(r.fit.max_leverage_point)));
    Line(out, Cat("largest Cook's dist. ", Sci(r.fit.max_cook, 10), " at point ",
                  std::to_string(r.fit.max_cook_point)));
  }
  if (r.fit.exact) Line(out, engine::kPerfectFitNote);
  // The note is a pointer that is null when there is nothing to say.
  if (r.fit.r2_note != nullptr) Line(out, r.fit.r2_note);

  // The agreement table is skipped, but the alternatives must still be written before leaving.
  if (!agreement) {
    Alternatives(out, data, r, top);
    return;
  }
  Line(out, "");
  Line(out, Cat("the agreement of data and fit, in ", PrecisionName(FitPrecision(r)),
                r.transform == engine::Transform::kNone
                    ? std::string()
                    : Cat(", on the scale of ", data.Label(r.data_y_column), " (the fit of ",
                          data.Label(r.y_column), " turned back)")));
  std::string head = "   point";
  // Width 14 matches a row's blank and 13-character figure, and the 8 characters of the opening
  // text match the point number. Change these together, or the headings drift from their columns.
  for (const int c : r.x_columns) head += Right(data.Label(c), 14);
  head += "          data           fit         error      residual    rel. error";
  Line(out, head);
  // Each row is written as soon as it is worked out, so no table is built up here. The averages
  // and the maximum come back only after the last row, which is why they stand below the table.
  const AgreementSummary s = ForEachAgreement(data, r, [out](const AgreementRow& a) {
    std::string line = Right(std::to_string(a.point), 8);
    for (const double x : a.x) line.append(" ").append(SciField(x, 13, 6));
    line.append(Cat(" ", SciField(a.y, 13, 6), " ", SciField(a.fit, 13, 6), " ",
                    SciField(a.error, 13, 6), " ", SciField(a.residual, 13, 6), " ",
                    SciField(a.relative_error, 13, 6)));
    Line(out, line);
  });
  Line(out, Cat("              average error = ", Sci(s.average, 5)));
  Line(out, Cat("              maximum error = ", Sci(s.maximum, 5)));
  Line(out, Cat("              relative error= ", Sci(s.relative, 5), "%"));
  Alternatives(out, data, r, top);
}

}  // namespace velto::batch
