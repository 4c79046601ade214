#include "batch/agreement.h"

#include <cmath>
#include <limits>

#include "engine/formula.h"
#include "engine/precision.h"
#include "engine/quad.h"

namespace velto::batch {

namespace {

using engine::Quad;

// The formula at point i in quadruple precision from the double coefficients.
Quad WideValue(const DataSet& d, const engine::Formula& f, size_t i) {
  Quad sum = 0;
  for (size_t k = 0; k < f.terms.size(); ++k) {
    const engine::FormulaTerm& t = f.terms[k];
    const Quad c = f.coef[k];
    if (t.column == 0 || t.function == 1) {
      sum += c;
      continue;
    }
    const Quad x = d.wide.col[static_cast<size_t>(t.column)][i];
    sum += c * (t.function == 0 ? engine::PowQ(x, t.power) : engine::FofxQ(x, t.function));
  }
  return sum;
}

}  // namespace

AgreementSummary ForEachAgreement(const DataSet& data, const FitReport& report,
                                  const std::function<void(const AgreementRow&)>& row) {
  const bool single = report.precision == Precision::kSingle;
  const engine::Formula& f = report.formula;
  const size_t nx = report.x_columns.size();
  AgreementRow r;
  r.x.resize(nx);
  std::vector<double> at(static_cast<size_t>(data.columns) + 1, 0.0);
  float abs_s = 0.0f, yy_s = 0.0f, ee_s = 0.0f, max_s = 0.0f;
  double abs_d = 0.0, yy_d = 0.0, ee_d = 0.0, max_d = 0.0;
  for (long long p = 0; p < data.points; ++p) {
    const size_t i = static_cast<size_t>(p);
    r.point = p + 1;
    if (single) {
      for (size_t j = 0; j < nx; ++j) {
        const int c = report.x_columns[j];
        at[static_cast<size_t>(c)] = data.single[static_cast<size_t>(c)][i];
        r.x[j] = at[static_cast<size_t>(c)];
      }
      const float y = data.single[static_cast<size_t>(report.y_column)][i];
      const float fit = static_cast<float>(engine::EvaluateFormula(f, at));
      const float e = engine::Round(engine::Widen(fit) - engine::Widen(y));
      if (std::fabs(e) > std::fabs(max_s)) max_s = e;
      abs_s = engine::Round(engine::Widen(abs_s) + std::fabs(engine::Widen(e)));
      yy_s = engine::AddProduct(yy_s, y, y);
      ee_s = engine::AddProduct(ee_s, e, e);
      r.y = y;
      r.fit = fit;
      r.error = e;
    } else {
      for (size_t j = 0; j < nx; ++j)
        r.x[j] = static_cast<double>(data.wide.col[static_cast<size_t>(report.x_columns[j])][i]);
      const Quad y = data.wide.col[static_cast<size_t>(report.y_column)][i];
      const Quad fit = WideValue(data, f, i);
      r.y = static_cast<double>(y);
      r.fit = static_cast<double>(fit);
      r.error = static_cast<double>(fit - y);
      if (std::fabs(r.error) > std::fabs(max_d)) max_d = r.error;
      abs_d += std::fabs(r.error);
      yy_d += r.y * r.y;
      ee_d += r.error * r.error;
    }
    r.residual = -r.error;
    r.relative_error = r.y != 0.0 ? r.error / r.y : std::numeric_limits<double>::quiet_NaN();
    row(r);
  }
  AgreementSummary s;
  const double m = static_cast<double>(data.points);
  if (single) {
    s.average = engine::Round(engine::Widen(abs_s) / m);
    s.maximum = max_s;
    s.relative = engine::Round(100.0 * std::sqrt(engine::Widen(ee_s) / engine::Widen(yy_s)));
  } else {
    s.average = abs_d / m;
    s.maximum = max_d;
    s.relative = 100.0 * std::sqrt(ee_d / yy_d);
  }
  return s;
}

}  // namespace velto::batch
