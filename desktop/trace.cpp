#include "desktop/trace.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace desktop {

namespace {

// Set by SIGUSR1, taken by the next tick's line.
std::atomic<bool> stopAfterTick{false};
static_assert(std::atomic<bool>::is_always_lock_free);  // so, safe in a signal handler

void askStopAfterTick(int) {
  stopAfterTick.store(true);
}

}  // namespace

Trace::Trace(const QElapsedTimer& clock, std::function<void()> stop)
    : Trace(clock, std::getenv("ZOPZAP_TRACE"), std::getenv("ZOPZAP_TRACE_STOP"), std::move(stop)) {
}

Trace::Trace(const QElapsedTimer& clock, const char* path, const char* stopWord,
             std::function<void()> stop)
    : clock_(clock), stop_(std::move(stop)) {
  if (!stop_) stop_ = [] { raise(SIGSTOP); };
  if (path != nullptr && *path != '\0') {
    // Never waiting: a FIFO without a reader is refused at once (ENXIO), and
    // lines a full pipe cannot take are lost rather than waited for.
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0 && (file_ = fdopen(fd, "w")) == nullptr) close(fd);
    if (file_ == nullptr) {
      std::fprintf(stderr, "zopzap: cannot write the trace to %s: %s\n", path,
                   std::strerror(errno));
    } else {
      std::setvbuf(file_, nullptr, _IOLBF, 0);  // whole lines, for readers that follow the file
      if (stopWord != nullptr) stopWord_ = stopWord;
      struct sigaction asked = {};
      asked.sa_handler = askStopAfterTick;
      asked.sa_flags = SA_RESTART;
      sigemptyset(&asked.sa_mask);
      sigaction(SIGUSR1, &asked, nullptr);
    }
  }
}

Trace::~Trace() {
  if (file_ != nullptr) std::fclose(file_);
}

void Trace::tick(const rally::Rally& r, int requests) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "tick %lld puck %d %d green %d %d red %d %d requests %d\n",
               static_cast<long long>(clock_.elapsed()), r.Puck.Left, r.Puck.Top, r.SpGreen.Left,
               r.SpGreen.Top, r.SpRed.Left, r.SpRed.Top, requests);
  if (stopAfterTick.exchange(false)) stop_();
}

void Trace::frame(std::size_t index) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "frame %lld %zu\n", static_cast<long long>(clock_.elapsed()), index);
}

void Trace::line(std::string_view text) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "%.*s %lld\n", static_cast<int>(text.size()), text.data(),
               static_cast<long long>(clock_.elapsed()));
  stopAt(text);
}

void Trace::stopAt(std::string_view text) {
  if (stopWord_.empty() || !text.starts_with(stopWord_)) return;
  if (text.size() > stopWord_.size() && text[stopWord_.size()] != ' ') return;
  stopWord_.clear();
  // The line is out already (whole lines are flushed as written).
  stop_();
}

}  // namespace desktop
