#include "batch/plain_row.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "batch/quad_number.h"
#include "engine/precision.h"
#include "input/scan_fields.h"

namespace velto::batch {

namespace {

using engine::Quad;

// The most fraction digits the fast path takes (the scanner's scale table
// holds 255).
constexpr int kMaxFraction = 200;

inline unsigned Digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c) - '0'); }

template <class T>
bool Row(std::string_view line, char delim, size_t width, T* row) {
  constexpr bool kWide = std::is_same_v<T, Quad>;
  const char* p = line.data();
  const char* const end = p + line.size();
  for (size_t c = 0; c < width; ++c) {
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    // Extended: the significant digits in m (zeros after the last nonzero
    // digit held back), as QuadOfField counts them. Single: the scanner's
    // value, digit by digit.
    uint64_t m = 0;
    int digits = 0;
    int zeros = 0;
    int scale = 0;
    bool any = false;
    float value = 0.0f;
    auto wide_digit = [&](unsigned d) {
      if (d == 0) {
        if (digits > 0) ++zeros;
        return true;
      }
      if (digits + zeros + 1 > 19) return false;
      for (; zeros > 0; --zeros, ++digits) m *= 10;
      m = m * 10 + d;
      ++digits;
      return true;
    };
    for (; p < end && Digit(*p) <= 9; ++p) {
      const unsigned d = Digit(*p);
      any = true;
      if constexpr (kWide) {
        if (!wide_digit(d)) return false;
      } else {
        value = engine::Round(engine::Widen(value) * 10.0 + d);
      }
    }
    if (p < end && *p == '.') {
      ++p;
      for (; p < end && Digit(*p) <= 9; ++p) {
        const unsigned d = Digit(*p);
        any = true;
        if (++scale > kMaxFraction) return false;
        if constexpr (kWide) {
          if (!wide_digit(d)) return false;
        } else {
          value = engine::Round(engine::Widen(value) +
                                engine::Widen(scan_detail::kScale.s[scale]) * d);
        }
      }
    }
    if (!any) return false;
    int exponent = 0;
    bool exp_negative = false;
    if (p < end && (*p == 'E' || *p == 'e')) {
      ++p;
      if (p < end && (*p == '-' || *p == '+')) exp_negative = *p++ == '-';
      int n = 0;
      for (; p < end && Digit(*p) <= 9; ++p, ++n) {
        if (n == 3) return false;
        exponent = exponent * 10 + static_cast<int>(Digit(*p));
      }
      if (n == 0) return false;
    }
    if (c + 1 < width) {
      if (p == end || *p != delim) return false;
    } else if (p != end) {
      return false;
    }
    if constexpr (kWide) {
      const int e = (exp_negative ? -exponent : exponent) - scale + zeros;
      if (m != 0 && (e > 48 || e < -48)) return false;
      row[c] = QuadOfDecimal(m, e, negative);
    } else {
      if (exponent > 38) return false;
      if (exponent > 0) {  // as the scanner applies it
        double x = engine::Widen(value);
        for (int i = 0; i < exponent && x != 0.0 && !std::isinf(x); ++i) {
          if (exp_negative) x /= 10.0; else x *= 10.0;
        }
        value = engine::Round(x);
      }
      if (negative) value = -value;
      if (!std::isfinite(value)) return false;
      row[c] = value;
    }
    ++p;  // the delimiter
  }
  return true;
}

}  // namespace

bool ReadPlainRow(std::string_view line, char delim, size_t width, float* row) {
  return Row(line, delim, width, row);
}

bool ReadPlainRow(std::string_view line, char delim, size_t width, Quad* row) {
  return Row(line, delim, width, row);
}

}  // namespace velto::batch
