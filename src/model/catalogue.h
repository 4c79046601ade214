// The catalogue of 60 one-variable basis functions.
//
// FOFX(x, n): the value of function n at x, computed in double and rounded to
// float once. SUIT(xmin, xmax, n): whether function n may be used for a
// variable whose values lie in xmin..xmax. FUNNAM(n): the 12-character name,
// blank-padded, which is also a FORTRAN 77 expression in X.
// FOFX and SUIT with n outside 1..60 write "FOFX: NO SUCH FUNCTION!" or
// "SUIT: NO SUCH FUNCTION!" and CR LF to standard output and stop the program
// with status 0 (a consistency stop). FUNNAM does not check n; outside 1..60
// it gives twelve blanks. None of them reads or writes the shared state.
// FOFX does not check x: callers evaluate only inside a range SUIT admits.
#ifndef VELTO_MODEL_CATALOGUE_H_
#define VELTO_MODEL_CATALOGUE_H_

#include <string_view>

namespace velto {

float FOFX(float x, int n);
bool SUIT(float xmin, float xmax, int n);
std::string_view FUNNAM(int n);

}  // namespace velto

#endif  // VELTO_MODEL_CATALOGUE_H_
