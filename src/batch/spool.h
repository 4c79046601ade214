// SPDX-License-Identifier: MIT
// Standard input kept for a second reading: a Spool copies every byte read
// through its Tee source into a temporary file in $TMPDIR (else /tmp),
// which is unlinked as soon as it is made, so that no exit of the program,
// a crash or a kill among them, leaves it behind. Again(), once the first
// reading is done, gives a source of the same bytes from the start.
//
// A spool that cannot make its file or write to it does not stop the first
// reading: ok() is then false and error() says why (the file's name and the
// system's reason), for the caller to refuse a second reading with.
#ifndef VELTO_BATCH_SPOOL_H_
#define VELTO_BATCH_SPOOL_H_

#include <memory>
#include <string>

#include "batch/byte_source.h"

namespace velto::batch {

class Spool {
 public:
  Spool();
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // source's bytes as they are, each copied into the spool as it is read.
  std::unique_ptr<ByteSource> Tee(std::unique_ptr<ByteSource> source);
  // The bytes spooled, from the first; null when !ok() (error() says why).
  std::unique_ptr<ByteSource> Again();
  bool ok() const { return fd_ >= 0 && error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  friend class TeeSource;
  void Write(const char* bytes, std::size_t n);

  int fd_ = -1;
  std::string path_;   // the file's name while it was made, for messages
  std::string error_;  // empty while every byte is kept
};

}  // namespace velto::batch

#endif  // VELTO_BATCH_SPOOL_H_
