// Placeholder: replaced by the real scanner.
#include "input/scanum.h"

#include <cmath>

namespace velto {

void SCANUM(const char*, int16_t, int16_t* npos, float*, int16_t, int16_t* ierr) {
  *npos = 0;
  *ierr = 1;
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

int16_t NINT16(float v) {
  if (std::isnan(v)) return 32767;
  const double r = std::round(static_cast<double>(v));  // halves away from zero
  if (r >= 32767.0) return 32767;
  if (r <= -32768.0) return -32768;
  return static_cast<int16_t>(r);
}

}  // namespace velto
