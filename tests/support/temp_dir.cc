// SPDX-License-Identifier: MIT
#include "support/temp_dir.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace velto {

namespace fs = std::filesystem;

// Makes a uniquely named folder, lends it to a test, and deletes it on destruction. previous_
// stays empty until Enter() fills it, which tells the destructor whether to go back. The
// destructor takes file system errors as codes instead of exceptions.
TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "velto-test-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!previous_.empty()) fs::current_path(previous_, ec);
  // Owner rights back on every folder before the removal, so that nothing a
  // test locked is left behind.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code entry_ec;
    // Each folder gets its rights back before the increment descends into it. Links are skipped
    // because permissions() follows them and would change a target outside this tree.
    if (it->is_directory(entry_ec) && !it->is_symlink(entry_ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, entry_ec);
  }
  fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempDir::Enter() {
  previous_ = fs::current_path();
  fs::current_path(path_);
}

}  // namespace velto
