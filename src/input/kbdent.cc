// SPDX-License-Identifier: MIT
#include "input/kbdent.h"

#include <cstdint>
#include <string_view>

#include "format/format.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "input/data_entry.h"
#include "input/scanum.h"
#include "engine/limits.h"
#include "state/shared_state.h"

namespace velto {

namespace {

// A pasted line that is no point (a heading, a remark) is passed over, as
// the data file reader passes over such a line, with a note of one row:
// "line passed over: " and the line as it came, cut to the row.
void PassedOver() {
  constexpr std::string_view kNote = "line passed over: ";
  const int n = LASTNB(G.INPLIN.data(), kInputLen);
  const int room = kScreenCols - static_cast<int>(kNote.size());
  SCRTXT("line passed over: _");
  TypedOut(TypedText(std::string_view(G.INPLIN.data(), static_cast<size_t>(n)), room));
  if (ScreenModel().col != 0) SCRTXT("<");
}

}  // namespace

void KBDENT() {
  if (!AskColumnCount()) {
    G.QUIT = true;
    return;
  }
  bool restart = true;
  while (restart) {
    restart = false;
    G.NPTS = 0;
    SCRTXT("<");
    SCRTXT("enter data (blank to quit)<");
    for (;;) {
      SCRTXT("=_");
      bool pasted = false;
      const LineStatus st = ReadDataLine(G.INPLIN, &pasted);
      if (st == LineStatus::kEnded) {  // as a blank line: the points stay
        SCRTXT("<");
        break;
      }
      if (st == LineStatus::kFailed) {
        restart = true;
        break;
      }
      if (LASTNB(G.INPLIN.data(), kInputLen) == 0) break;
      int16_t npos;
      SCANUM(G.INPLIN.data(), kInputLen, &npos, G.SCNVAL.data(), G.NCOLS, &G.IERR);
      if (G.IERR != 0) {
        if (!pasted) break;  // a line typed that is no point ends the entry
        PassedOver();
        continue;
      }
      if (!AddPoint()) break;
    }
  }
  DropRestOfPaste();
  Fmt().T("data points entered").I(4, G.NPTS).T("<").Out();
  SCRTXT(G.OUTLIN);
  if (G.NPTS < kMinPoints) {
    SCRTXT("too few points to correlate<");
    G.QUIT = true;
  }
}

}  // namespace velto
