// A temporary working folder for the file reader's tests: fixture files are
// copied or written into it and the test runs inside it, so that the names
// typed are short relative names. The previous working folder comes back
// and the folder is removed when the object goes.
#ifndef VELTO_TESTS_INPUT_TEMP_DIR_H_
#define VELTO_TESTS_INPUT_TEMP_DIR_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace velto {

class TempDir {
 public:
  TempDir() {
    char templ[] = "/tmp/velto-input-XXXXXX";
    const char* made = mkdtemp(templ);
    // Without a folder of its own the test cannot run, and the removal at
    // the end must never reach a folder it did not make.
    if (!made) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = made;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes bytes into the file `name` of the folder.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Copies tests/input/fixtures/<name> into the folder.
  void Fixture(const std::string& name) const {
    std::filesystem::copy_file(
        std::filesystem::path(VELTO_SOURCE_DIR) / "tests/input/fixtures" / name, path_ / name,
        std::filesystem::copy_options::overwrite_existing);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace velto

#endif  // VELTO_TESTS_INPUT_TEMP_DIR_H_
