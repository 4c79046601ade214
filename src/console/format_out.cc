// SPDX-License-Identifier: MIT
// Fmt::Out, apart from the formatter itself: the one part of it that writes
// program-wide data, so that the formatter alone serves the source writer,
// which both programs use.
#include "format/format.h"
#include "state/shared_state.h"

namespace velto {

void Fmt::Out() const {
  for (int i = 0; i < kReportLen; ++i) velto::G.OUTLIN.c[i] = i < len_ ? rec_[i] : ' ';
}

}  // namespace velto
