// SPDX-License-Identifier: MIT
#include "batch/response.h"

namespace velto::batch {


// Only the outermost form is taken off: log(sqrt(x)) gives kLog and the column sqrt(x). Text that
// fits no form, such as log(x with no closing bracket, is a column name as it stands. On false,
// *column and *t are untouched.
bool ParseDependent(const std::string& spec, std::string* column, Transform* t,
                    std::string* error) {
  struct Form {
    const char* open;
    const char* close;
    Transform t;
  };
  static constexpr Form kForms[] = {{"log(", ")", Transform::kLog},
                                    {"log10(", ")", Transform::kLog10},
                                    {"sqrt(", ")", Transform::kSqrt},
                                    {"1/", "", Transform::kInverse}};
  for (const Form& f : kForms) {
    const std::string open = f.open;
    const std::string close = f.close;
    // Strictly longer, so the column has at least one character: 1/x gives x, while log() goes on
    // to the check below.
    if (spec.size() > open.size() + close.size() && spec.compare(0, open.size(), open) == 0 &&
        spec.compare(spec.size() - close.size(), close.size(), close) == 0) {
      *column = spec.substr(open.size(), spec.size() - open.size() - close.size());
      *t = f.t;
      return true;
    }
    if (spec == open + close) {
      *error = "-y: " + spec + " names no column";
      return false;
    }
  }
  *column = spec;
  *t = Transform::kNone;
  return true;
}

}  // namespace velto::batch
