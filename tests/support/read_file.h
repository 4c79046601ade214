// SPDX-License-Identifier: MIT
// The whole content of a file as bytes; empty when it cannot be read.
#ifndef VELTO_TESTS_SUPPORT_READ_FILE_H_
#define VELTO_TESTS_SUPPORT_READ_FILE_H_

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velto {

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_READ_FILE_H_
