// SPDX-License-Identifier: MIT
// A fresh empty folder under the system's temporary folder for one test.
//
// The folder and everything in it are removed when the object goes, after
// owner permissions are given back throughout, so a test may leave files
// and folders it made unreadable or read-only. Enter() makes it the working
// folder until the object goes. When no folder can be made the process
// aborts: the test cannot run, and the removal must never reach a folder
// it did not make.
#ifndef VELTO_TESTS_SUPPORT_TEMP_DIR_H_
#define VELTO_TESTS_SUPPORT_TEMP_DIR_H_

#include <filesystem>
#include <string>

namespace velto {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes bytes into the file `name` of the folder.
  void Write(const std::string& name, const std::string& bytes) const;

  // Makes the folder the working folder; the previous one comes back when
  // the object goes.
  void Enter();

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;  // empty unless entered
};

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_TEMP_DIR_H_
