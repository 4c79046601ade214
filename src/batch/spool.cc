// SPDX-License-Identifier: MIT
#include "batch/spool.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace velto::batch {

// Copies a stream of bytes into a temporary file while it is first read, so that it can be read
// again. TeeSource owns the source it wraps but holds the Spool by plain pointer, so the Spool
// must outlive it. Writing and rereading share one descriptor and its position, so Again must wait
// until the first reading is over. The first failure is kept in error_ and stops the copying,
// while reads go on.
class TeeSource : public ByteSource {
 public:
  TeeSource(std::unique_ptr<ByteSource> source, Spool* spool)
      : source_(std::move(source)), spool_(spool) {}
  long Read(char* buf, std::size_t n) override {
    const long got = source_->Read(buf, n);
    if (got > 0) spool_->Write(buf, static_cast<std::size_t>(got));
    return got;
  }

 private:
  std::unique_ptr<ByteSource> source_;
  Spool* spool_;
};

Spool::Spool() {
  const char* dir = std::getenv("TMPDIR");
  path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/velto-fit-XXXXXX";
  // mkostemp writes the chosen name over the X's, so it needs a writable buffer ending in a null.
  std::vector<char> name(path_.begin(), path_.end());
  name.push_back('\0');
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = path_ + ": " + std::strerror(errno);
    return;
  }
  path_ = name.data();
  // The open descriptor keeps the nameless file alive until it is closed.
  unlink(name.data());
}

Spool::~Spool() {
  if (fd_ >= 0) close(fd_);
}

std::unique_ptr<ByteSource> Spool::Tee(std::unique_ptr<ByteSource> source) {
  return std::make_unique<TeeSource>(std::move(source), this);
}

std::unique_ptr<ByteSource> Spool::Again() {
  if (!ok()) return nullptr;
  if (lseek(fd_, 0, SEEK_SET) != 0) {
    error_ = path_ + ": " + std::strerror(errno);
    return nullptr;
  }
  return DescriptorSource(fd_, false);
}

void Spool::Write(const char* bytes, std::size_t n) {
  while (n > 0 && ok()) {
    const ssize_t put = write(fd_, bytes, n);
    // An interrupted call wrote nothing, so the same bytes are tried again.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write of 0 bytes sets no errno, so a full disk is reported instead.
      error_ = path_ + ": " + std::strerror(put < 0 ? errno : ENOSPC);
      return;
    }
    bytes += put;
    n -= static_cast<std::size_t>(put);
  }
}

}  // namespace velto::batch
