// SPDX-License-Identifier: MIT
// A temporary working folder for the file reader's tests: fixture files are
// copied or written into it and the test runs inside it, so that the names
// typed are short relative names.
#ifndef VELTO_TESTS_INPUT_INPUT_DIR_H_
#define VELTO_TESTS_INPUT_INPUT_DIR_H_

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace velto {

class InputDir : public TempDir {
 public:
  InputDir() { Enter(); }

  // Copies tests/input/fixtures/<name> into the folder.
  void Fixture(const std::string& name) const {
    std::filesystem::copy_file(
        std::filesystem::path(VELTO_SOURCE_DIR) / "tests/input/fixtures" / name, path() / name,
        std::filesystem::copy_options::overwrite_existing);
  }
};

}  // namespace velto

#endif  // VELTO_TESTS_INPUT_INPUT_DIR_H_
