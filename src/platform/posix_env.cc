// SPDX-License-Identifier: MIT
#include "platform/posix_env.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {
PosixEnv* DefaultEnv() {
  static PosixEnv* env = new PosixEnv();  // lives to the end of the process
  return env;
}
Env* current_env = nullptr;
}  // namespace

int AboveStdio(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

Env& CurrentEnv() { return current_env ? *current_env : *DefaultEnv(); }

Env* SetEnv(Env* env) {
  Env* old = current_env ? current_env : DefaultEnv();
  current_env = env;
  return old;
}

// ---- Standard input and output ----

LineStatus PosixEnv::ReadInputLine(std::string* line, size_t keep) {
  line->clear();
  size_t raw = 0;        // bytes of the line so far, line end excluded
  bool prev_cr = false;  // the last byte was a CR
  for (;;) {
    if (inpos_ == inlen_) {
      if (ineof_) break;
      ssize_t n;
      do {
        n = ::read(0, inbuf_, sizeof inbuf_);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) {
        ineof_ = true;
        if (n < 0 && raw == 0) return LineStatus::kFailed;
        break;
      }
      inpos_ = 0;
      inlen_ = static_cast<size_t>(n);
    }
    char ch = inbuf_[inpos_++];
    if (ch == '\n') {
      size_t len = raw - (prev_cr ? 1 : 0);  // a CR LF pair is one line end
      if (line->size() > len) line->resize(len);
      return LineStatus::kRead;
    }
    ++raw;
    prev_cr = (ch == '\r');
    if (line->size() < keep) line->push_back(ch);
  }
  // A last line without its line end is still a line.
  return raw == 0 ? LineStatus::kEnded : LineStatus::kRead;
}

void PosixEnv::WriteOut(std::string_view bytes) {
  if (out_gone_) return;
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(1, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Closed, or its reader has quit (SIGPIPE is ignored): for good. Any
      // other failure (a full disk) loses this text only.
      if (errno == EBADF || errno == EPIPE) out_gone_ = true;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void PosixEnv::WriteErr(std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(2, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// ---- Files ----

int PosixEnv::OpenRead(const std::string& name, int* fd) {
  int f = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (f < 0) return errno ? errno : EIO;
  f = AboveStdio(f);
  if (f < 0) return EMFILE;
  struct stat st;
  if (::fstat(f, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
    ::close(f);
    return EISDIR;  // a directory, a device: not a data file
  }
  // Opened without blocking so that a FIFO without a writer does not hang;
  // reads block again from here on.
  int flags = ::fcntl(f, F_GETFL);
  if (flags >= 0) ::fcntl(f, F_SETFL, flags & ~O_NONBLOCK);
  *fd = f;
  return 0;
}

long PosixEnv::Read(int fd, char* buf, size_t n) {
  for (;;) {
    ssize_t r = ::read(fd, buf, n);
    if (r >= 0) return static_cast<long>(r);
    if (errno == EINTR) continue;
    return -static_cast<long>(errno ? errno : EIO);
  }
}

void PosixEnv::Close(int fd) {
  if (fd > 2) ::close(fd);
}

int PosixEnv::CreateNew(const std::string& name, int* fd) {
  int f = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 0666);
  if (f < 0) return errno ? errno : EIO;
  const int moved = AboveStdio(f);
  if (moved < 0) {
    ::unlink(name.c_str());  // made just now, and empty
    return EMFILE;
  }
  *fd = moved;
  return 0;
}

int PosixEnv::Write(int fd, const char* buf, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, buf, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno ? errno : EIO;
    }
    buf += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

}  // namespace velto
