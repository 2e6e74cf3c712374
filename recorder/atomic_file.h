// A file that appears whole or not at all: written to a temporary file in
// the same folder, then flushed to the disk and renamed over the target, so
// an existing file is replaced only by a complete one and a failure leaves it
// as it was. The new file keeps the old one's mode (and owner, where that is
// allowed); only a regular file or nothing is ever replaced; SIGINT, SIGTERM
// and SIGHUP remove the temporary file before they end the program (a
// SIGKILL leaves it). Errors are values: the first failure is kept, with the
// system's reason, and later calls do nothing. One AtomicFile at a time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "gif/error.h"

namespace recorder {

// Why `path` cannot be replaced by a file: it names something that is not
// a regular file (a folder, a device, a FIFO, a socket), which a rename
// would destroy: "cannot write WHAT to PATH: it is ...". ok() where it names
// a regular file or nothing.
gif::Error notReplaceable(const std::string& path, const std::string& what);

class AtomicFile {
 public:
  // Creates the temporary file beside `path` at once, so that a target in a
  // folder that cannot be written fails before any work. `what` names the
  // file in messages ("the recording").
  AtomicFile(std::string path, std::string what);
  // Removes the temporary file unless commit() succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // "cannot write WHAT to PATH: REASON" for the first failure; empty while
  // all is well.
  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }

  // Appends. Returns ok().
  bool write(const void* bytes, std::size_t size);
  // Overwrites bytes already written, at `offset` from the start. Returns ok().
  bool overwrite(off_t offset, const void* bytes, std::size_t size);
  // Flushes, syncs, closes and renames over the target. Returns ok().
  bool commit();

 private:
  void fail(int errnum);

  std::string path_, what_, temporary_;
  std::FILE* file_ = nullptr;
  std::string error_;
  bool committed_ = false;
};

}  // namespace recorder
