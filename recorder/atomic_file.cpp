#include "recorder/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace recorder {
namespace {

// The temporary file being written, for the signal handlers.
char pendingTemporary[4096];
volatile std::sig_atomic_t pending = 0;

extern "C" void removeTemporaryAndEnd(int signal) {
  if (pending != 0) unlink(pendingTemporary);
  // The handler was reset to the default one as it was called: the signal
  // now ends the program as it would have.
  raise(signal);
}

// The handlers, once; not where a signal is ignored (nohup).
void removeTemporaryOnSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

void setPending(const std::string& temporary) {
  pending = 0;
  if (temporary.size() >= sizeof pendingTemporary) return;  // no such path is made
  std::memcpy(pendingTemporary, temporary.c_str(), temporary.size() + 1);
  pending = 1;
}

}  // namespace

gif::Error notReplaceable(const std::string& path, const std::string& what) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  const char* kind = S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
  return gif::Error("cannot write " + what + " to " + path + ": it is " + kind);
}

AtomicFile::AtomicFile(std::string path, std::string what)
    : path_(std::move(path)), what_(std::move(what)) {
  if (const gif::Error refused = notReplaceable(path_, what_); !refused.ok()) {
    error_ = refused.message();
    return;
  }
  std::vector<char> name(path_.begin(), path_.end());
  for (const char c : std::string(".XXXXXX")) name.push_back(c);
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    fail(errno);
    return;
  }
  temporary_ = name.data();
  removeTemporaryOnSignals();
  setPending(temporary_);
  // mkstemp makes the file private. A file replaced keeps its mode, and its
  // owner where we may give it (root may, others keep their own); a new
  // one gets the mode a new file would get.
  mode_t mode = 0;
  if (struct stat old{}; stat(path_.c_str(), &old) == 0) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Not allowed: the file stays ours.
    }
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0 || (file_ = fdopen(fd, "wb")) == nullptr) {
    fail(errno);
    close(fd);
  }
}

AtomicFile::~AtomicFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
  pending = 0;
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
  if (committed_) pending = 0;
  return ok();
}

}  // namespace recorder
