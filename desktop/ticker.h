// The game timer: a thread of its own that runs the tick at a fixed
// interval, and one job at a time it is given (the puck's next frame). Qt's
// event loop costs about as much again as a tick's work at each of its
// wake-ups; on this thread a tick wakes nothing else. Ticks and jobs run
// with the program's lock held, which the user-interface thread holds
// whenever it touches what they touch. Start and stop from one thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace desktop {

class Ticker {
 public:
  // REQUIRES: `lock` outlives this.
  explicit Ticker(std::mutex& lock) : lock_(lock) {}
  ~Ticker() { stop(); }
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  // From now on `tick` runs every `interval`, the first an interval from
  // now, on the ticker's thread with the lock held. A tick due while the
  // lock is held elsewhere runs as soon as it is free; the next is due an
  // interval after this one was, or, where that has passed too, an
  // interval after it ran: late ticks never come in a burst.
  // REQUIRES: not started before.
  void start(std::chrono::milliseconds interval, std::function<void()> tick);
  // `job` runs once at `when` (at once if that has passed) on the ticker's
  // thread with the lock held, in place of one not yet run. Of a tick and
  // a job due, the one due first runs first. REQUIRES: the lock is held
  // (as it is in a tick or a job).
  void runAt(std::chrono::steady_clock::time_point when, std::function<void()> job);
  // No tick or job runs once this returns; one running ends first.
  // REQUIRES: the calling thread does not hold the lock.
  void stop();

 private:
  void run(std::chrono::steady_clock::time_point due);

  std::mutex& lock_;
  std::condition_variable changed_;  // stopped, or a job given
  // Guarded by the lock.
  bool stopped_ = false;
  std::function<void()> job_;
  std::chrono::steady_clock::time_point jobDue_;
  std::chrono::milliseconds interval_{};
  std::function<void()> tick_;
  std::thread thread_;
};

}  // namespace desktop
