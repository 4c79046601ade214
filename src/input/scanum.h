// SPDX-License-Identifier: MIT
// The free-format number scanner and the small text routines beside it.
//
// SCANUM reads up to nmax values from line(1..len): numbers in ordinary
// decimal notation, separated by blanks or one of ',' ':' '=' '#', with the
// repeat n*x. values(1..nmax) are set to 0.0 first; those not found stay 0.0.
// ierr 0: the line was accepted; 1: it was not (no first value, a character
// that cannot begin a value, a zero or negative repeat count, an exponent
// above 38, len or nmax outside 1..255). npos: characters consumed. Only
// character 32 is a blank (a tab cannot separate values); a value beyond
// the single range gives an infinity of its sign, never NaN.
// The scan itself is ScanFields (input/scan_fields.h).
// REQUIRES: line holds len characters, values holds nmax elements.
#ifndef VELTO_INPUT_SCANUM_H_
#define VELTO_INPUT_SCANUM_H_

#include <cstdint>

namespace velto {

void SCANUM(const char* line, int16_t len, int16_t* npos, float* values,
            int16_t nmax, int16_t* ierr);

// Position (1..n) of the last of text(1..n) that is neither a blank nor the
// zero character; 0 when there is none.
int16_t LASTNB(const char* text, int n);
// to(1..n) = from(1..n).
void CHCOPY(char* to, const char* from, int n);
// text(1..n) = c.
void CHFILL(char* text, int n, char c);

// The whole number nearest to v, halves away from zero, saturated to
// -32768..32767 (NaN gives 32767), so that a number typed as a count, a
// column or a function number is refused when outside its range however
// large it is, without undefined behaviour.
int16_t NearestInt16(float v);

}  // namespace velto

#endif  // VELTO_INPUT_SCANUM_H_
