// SPDX-License-Identifier: MIT
#include "input/rdfile.h"

#include <cstdint>

#include "format/format.h"
#include "console/printer.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "engine/limits.h"
#include "state/shared_state.h"
#include "input/data_entry.h"
#include "input/scanum.h"
#include "input/txfile.h"

namespace velto {

void RDFILE() {
  char name[kNameLen];
  SCRTXT("enter file name _");
  if (RDLINE(name, kNameLen) != LineStatus::kRead) {
    G.QUIT = true;
    TXCLOS();
    return;
  }
  int16_t status = 1;
  if (LASTNB(name, kNameLen) != 0) TXOPEN(name, -1, &status);
  if (status != 0) {
    Fmt().T("file could not be opened<").Out();
    SCRTXT(G.OUTLIN);
    G.QUIT = true;
    return;
  }
  if (!AskColumnCount()) {
    G.QUIT = true;
    TXCLOS();
    return;
  }

  G.NPTS = 0;
  int32_t lines = 0;  // lines handed out by the reader, data or not
  bool cut = false;   // a read of the file failed: the rest is not known
  for (;;) {
    int16_t nch, eof;
    TXREAD(G.INPLIN.data(), kInputLen, &nch, &status, &eof);
    if (status != 0) cut = true;         // a read error ends the file too
    if (status != 0 || eof != 0) break;
    if (lines < INT32_MAX) ++lines;
    int16_t npos;
    SCANUM(G.INPLIN.data(), kInputLen, &npos, G.SCNVAL.data(), G.NCOLS, &G.IERR);
    if (G.IERR != 0) continue;
    if (!AddPoint()) break;
  }

  Fmt().T("lines read").I(4, lines).T("  data points found").I(4, G.NPTS).T("<").Out();
  SCRTXT(G.OUTLIN);
  if (cut) SCRTXT("file could not be read to its end<");
  if (G.PRCOPY) {
    PRTTXT("<");
    Fmt line;
    line.T("data file: ")
        .A(12, std::string_view(name, kNameLen))
        .T("  lines read")
        .I(4, lines)
        .T("  data points found")
        .I(4, G.NPTS);
    if (cut) line.T("  not read to end");
    line.Out();
    // The name is printed as typed: a '_' or '<' in it is no marker.
    PrintAsTyped(line.str());
    PRTTXT("<");
  }
  if (G.NPTS < kMinPoints) {
    SCRTXT("too few points to correlate<");
    G.QUIT = true;
  }
  TXCLOS();
}

}  // namespace velto
