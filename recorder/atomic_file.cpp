#include "recorder/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace recorder {

AtomicFile::AtomicFile(std::string path, std::string what)
    : path_(std::move(path)), what_(std::move(what)) {
  std::vector<char> name(path_.begin(), path_.end());
  for (const char c : std::string(".XXXXXX")) name.push_back(c);
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    fail(errno);
    return;
  }
  temporary_ = name.data();
  // mkstemp makes the file private; give it the mode a new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0 || (file_ = fdopen(fd, "wb")) == nullptr) {
    fail(errno);
    close(fd);
  }
}

AtomicFile::~AtomicFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
}

void AtomicFile::fail(int errnum) {
  if (error_.empty()) {
    error_ = "cannot write " + what_ + " to " + path_ + ": " + std::strerror(errnum);
  }
}

bool AtomicFile::write(const void* bytes, std::size_t size) {
  if (ok() && std::fwrite(bytes, 1, size, file_) != size) fail(errno);
  return ok();
}

bool AtomicFile::overwrite(off_t offset, const void* bytes, std::size_t size) {
  if (ok() && (std::fflush(file_) != 0 ||
               pwrite(fileno(file_), bytes, size, offset) != static_cast<ssize_t>(size))) {
    fail(errno);
  }
  return ok();
}

bool AtomicFile::commit() {
  if (!ok()) return false;
  if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) fail(errno);
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (ok() && closed != 0) fail(errno);
  if (ok() && std::rename(temporary_.c_str(), path_.c_str()) != 0) fail(errno);
  committed_ = ok();
  return ok();
}

}  // namespace recorder
