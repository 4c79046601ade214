// SPDX-License-Identifier: MIT
// Fuzz target for the number scanner: any line, any wanted count. The scan
// must stay inside its arguments, report 0 or 1, consume no more than the
// line, and leave every value a number (an infinity at worst, never NaN).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "input/scanum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int16_t nmax = static_cast<int16_t>(1 + data[0] % 9 + (data[0] >= 250 ? 246 : 0));
  ++data;
  --size;
  char line[255];
  const int16_t len = static_cast<int16_t>(size == 0 ? 1 : (size > 255 ? 255 : size));
  std::memset(line, ' ', sizeof line);
  std::memcpy(line, data, static_cast<size_t>(size > 255 ? 255 : size));

  float values[256];
  for (float& v : values) v = -12345.0f;
  int16_t npos = -1, ierr = -1;
  velto::SCANUM(line, len, &npos, values, nmax, &ierr);
  if (ierr != 0 && ierr != 1) std::abort();
  if (npos < 0 || npos > len) std::abort();
  for (int i = 0; i < nmax; ++i)
    if (std::isnan(values[i])) std::abort();
  if (values[nmax] != -12345.0f) std::abort();  // nothing stored past nmax

  // Whatever was read as a count is refused or taken without overflow.
  const int16_t n = velto::NearestInt16(values[0]);
  if (std::fabs(values[0]) < 32000.0f && std::abs(n - values[0]) > 0.5f) std::abort();
  return 0;
}
