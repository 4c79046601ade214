// SPDX-License-Identifier: MIT
#include "batch/byte_source.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto::batch {

namespace {

// Serves bytes from a POSIX descriptor. Both factory functions end here, and the ownership flag
// they pass decides whether destruction closes the descriptor.
class FileSource : public ByteSource {
 public:
  FileSource(int fd, bool own) : fd_(fd), own_(own) {}
  // A copy would close the same owned descriptor a second time.
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override {
    if (own_) close(fd_);
  }
  long Read(char* buf, std::size_t n) override {
    for (;;) {
      const ssize_t got = read(fd_, buf, n);
      if (got >= 0) return static_cast<long>(got);
      // A signal that interrupts the read before any byte arrives only repeats it; other failures
      // return negative, so they can't be mistaken for the 0 of end of data.
      if (errno != EINTR) return -errno;
    }
  }
  long long Size() const override {
    struct stat st;
    // Pipes and terminals have no meaningful st_size.
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
  }

 private:
  int fd_;
  bool own_;
};

}  // namespace

std::unique_ptr<ByteSource> DescriptorSource(int fd, bool own) {
  return std::make_unique<FileSource>(fd, own);
}

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, int* err) {
  *err = 0;
  if (path == "-") return DescriptorSource(0, false);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return nullptr;
  }
  return DescriptorSource(fd, true);
}

}  // namespace velto::batch
