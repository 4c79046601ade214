// SPDX-License-Identifier: MIT
// Fuzz target for the decimal-to-quadruple reader: any line the scanner
// reads. Every number it finds converts to the same bits by the exact path
// as through the library's decimal conversion alone (both round the
// decimal once, correctly), with the sign written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "batch/quad_number.h"
#include "input/scan_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using velto::engine::Quad;
  static_assert(sizeof(Quad) == 16, "binary128 fills its 16 bytes: no padding to compare");
  const std::string line(reinterpret_cast<const char*>(data), size > 255 ? 255 : size);
  velto::ScanFields(line.data(), static_cast<int>(line.size()), 255,
                    [&](int, const velto::ScanField& f) {
                      const Quad fast = velto::batch::QuadOfField(line.data(), f);
                      const Quad slow = velto::batch::QuadOfFieldSlow(line.data(), f);
                      if (std::memcmp(&fast, &slow, sizeof fast) != 0) abort();
                      if (f.negative ? fast > 0 : fast < 0) abort();
                    });
  return 0;
}
