#include "report/agree.h"

#include <cmath>

#include "console/format.h"
#include "console/printer.h"
#include "console/screen.h"
#include "driver/shared_state.h"

namespace velto {

namespace {

// s + a, formed in double and rounded to single.
float Add(float s, double a) { return static_cast<float>(static_cast<double>(s) + a); }

double Sq(float v) { return static_cast<double>(v) * static_cast<double>(v); }

void ShowSummary(const char* label, float value, const char* tail) {
  Fmt().X(14).T(label).G(13, 5, value).T(tail).Out();
  SHOWLN(G.OUTLIN);
}

}  // namespace

void AGREE() {
  SHOWLN("<");
  SHOWLN("  I     data          fit        error<");

  const int dep = G.ICOL(1);
  float sum_abs = 0.0f;
  float sum_data = 0.0f;
  float sum_err = 0.0f;
  float largest = 0.0f;
  for (int i = 1; i <= G.NPTS; ++i) {
    const float y = G.DATTAB(dep, i);
    float f = 0.0f;
    for (int k = 1; k <= G.NTERM; ++k)
      f = Add(f, static_cast<double>(G.DESIGN(k, i)) * static_cast<double>(G.COEF(k)));
    const float e = static_cast<float>(static_cast<double>(f) - static_cast<double>(y));
    if (std::fabs(e) > std::fabs(largest)) largest = e;
    sum_abs = Add(sum_abs, std::fabs(static_cast<double>(e)));
    sum_data = Add(sum_data, Sq(y));
    sum_err = Add(sum_err, Sq(e));
    Fmt().I(3, i).G(13, 5, y).G(13, 5, f).G(13, 5, e).T("<").Out();
    SHOWLN(G.OUTLIN);
  }

  const float average =
      static_cast<float>(static_cast<double>(sum_abs) / static_cast<double>(G.NPTS));
  const float ratio =
      static_cast<float>(static_cast<double>(sum_err) / static_cast<double>(sum_data));
  const float root = static_cast<float>(std::sqrt(static_cast<double>(ratio)));
  const float relative = static_cast<float>(100.0 * static_cast<double>(root));
  ShowSummary("average error =", average, "<");
  ShowSummary("maximum error =", largest, "<");
  ShowSummary("relative error=", relative, "%<");
  SCRTXT("<");
}

}  // namespace velto
