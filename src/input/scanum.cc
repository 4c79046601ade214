// SPDX-License-Identifier: MIT
#include "input/scanum.h"

#include <cmath>

#include "engine/precision.h"
#include "input/scan_fields.h"

namespace velto {

// Turns typed text into numbers and handles fixed-length character fields. SCANUM passes the scan
// to ScanFields, whose callback stores each value by its 1-based index; NearestInt16 can then turn
// such a value into a count or column.
void SCANUM(const char* line, int16_t len, int16_t* npos, float* values,
            int16_t nmax, int16_t* ierr) {
  *ierr = 0;
  *npos = 0;
  // A refused length returns before the zeroing below, so values keeps its old contents.
  if (nmax < 1 || nmax > 255 || len < 1 || len > 255) {
    *ierr = 1;
    return;
  }
  for (int i = 0; i < nmax; ++i) values[i] = 0.0f;
  const ScanResult r = ScanFields(line, len, nmax, [values](int k, const ScanField& f) {
    values[k - 1] = f.value;
  });
  *ierr = static_cast<int16_t>(r.ierr);
  *npos = static_cast<int16_t>(r.npos);
}

int16_t LASTNB(const char* text, int n) {
  for (int i = n; i >= 1; --i)
    if (text[i - 1] != ' ' && text[i - 1] != '\0') return static_cast<int16_t>(i);
  return 0;
}

void CHCOPY(char* to, const char* from, int n) {
  for (int i = 0; i < n; ++i) to[i] = from[i];
}

void CHFILL(char* text, int n, char c) {
  for (int i = 0; i < n; ++i) text[i] = c;
}

int16_t NearestInt16(float v) {
  if (std::isnan(v)) return 32767;
  const double r = std::round(engine::Widen(v));  // halves away from zero
  // Tested before the cast, which is undefined out of range: 40000.0 gives 32767.
  if (r >= 32767.0) return 32767;
  if (r <= -32768.0) return -32768;
  return static_cast<int16_t>(r);
}

}  // namespace velto
