// SPDX-License-Identifier: MIT
// Where velto-fit's data bytes come from: a file, standard input, or in the
// tests a source that fails on purpose.
//
// Read(buf, n) puts up to n bytes (n >= 1) into buf and returns how many, 0
// at the end of the data, or minus the errno value of a failed read. A
// source may give fewer bytes than asked for at any call (a pipe does);
// the caller asks again. Size(): the bytes in all when they are known
// before reading (a regular file), else -1; a hint, for sizing memory.
// OpenFileSource: the source of a file ("-" for
// standard input, which it does not close), or null with *err the errno
// value of the refused open. DescriptorSource: the source of an open file
// descriptor read from where it stands, closed at the end only when own.
#ifndef VELTO_BATCH_BYTE_SOURCE_H_
#define VELTO_BATCH_BYTE_SOURCE_H_

#include <cstddef>
#include <memory>
#include <string>

namespace velto::batch {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual long Read(char* buf, std::size_t n) = 0;
  virtual long long Size() const { return -1; }
};

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, int* err);
std::unique_ptr<ByteSource> DescriptorSource(int fd, bool own);

}  // namespace velto::batch

#endif  // VELTO_BATCH_BYTE_SOURCE_H_
