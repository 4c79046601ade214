// SPDX-License-Identifier: MIT
// Cat(a, b, ...): the texts (strings, string views, C strings, characters)
// joined, appended one by one into a new string.
#ifndef VELTO_CODEGEN_CAT_H_
#define VELTO_CODEGEN_CAT_H_

#include <string>

namespace velto::codegen {

template <class... Parts>
std::string Cat(const Parts&... parts) {
  std::string s;
  ((s += parts), ...);
  return s;
}

}  // namespace velto::codegen

#endif  // VELTO_CODEGEN_CAT_H_
