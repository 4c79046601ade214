// SPDX-License-Identifier: MIT
// Coefficients as source text. A double is written with 17 significant
// digits ("5.8261224183839839e+01"), which any correct reader gives back as
// the same double; a float with 9 ("5.82612305e+01"), which give back the
// same float when read as a float. The exponent letter is the caller's
// ("D" for Fortran 77 double precision).
#ifndef VELTO_CODEGEN_NUMBER_H_
#define VELTO_CODEGEN_NUMBER_H_

#include <string>

namespace velto::codegen {

std::string DoubleDigits(double v, char exponent_letter = 'e');
std::string FloatDigits(float v);

}  // namespace velto::codegen

#endif  // VELTO_CODEGEN_NUMBER_H_
