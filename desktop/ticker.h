// The game timer: a thread of its own that runs the tick at a fixed
// interval, and one job at a time it is given (the puck's next frame). Qt's
// event loop costs about as much again as a tick's work at each of its
// wake-ups; on this thread a tick wakes nothing else. Ticks and jobs run
// with the program's lock held. When each runs is TickSchedule's decision,
// a pure one; Ticker only sleeps until it and runs what it says.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <optional>
#include <thread>

#include "desktop/mutex.h"

namespace desktop {

// Which of the tick and the job is due when. A tick due while the thread
// was kept waiting runs as soon as it can; the next is due an interval
// after this one was, or, where that has passed too, an interval after it
// ran: late ticks never come in a burst. Of a tick and a job both due, the
// one due first runs first (the job on a tie).
class TickSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  TickSchedule(Clock::time_point firstTick, std::chrono::milliseconds interval)
      : tickDue_(firstTick), interval_(interval) {}

  enum class Run { Nothing, Job, Tick };

  // A job due at `when`, in place of one not yet run.
  void setJob(Clock::time_point when) { jobDue_ = when; }
  // When to look again: the earlier of the next tick and the job.
  Clock::time_point wakeAt() const { return jobDue_ && *jobDue_ < tickDue_ ? *jobDue_ : tickDue_; }
  // What is to run at `now`. A job taken is forgotten.
  Run take(Clock::time_point now) {
    if (jobDue_ && *jobDue_ <= std::min(now, tickDue_)) {
      jobDue_.reset();
      return Run::Job;
    }
    return tickDue_ <= now ? Run::Tick : Run::Nothing;
  }
  // The tick take() gave has run, and ended at `now`.
  void tickRan(Clock::time_point now) {
    tickDue_ += interval_;
    if (tickDue_ <= now) tickDue_ = now + interval_;
  }

 private:
  Clock::time_point tickDue_;
  std::chrono::milliseconds interval_;
  std::optional<Clock::time_point> jobDue_;
};

class Ticker {
 public:
  // REQUIRES: `lock` outlives this.
  explicit Ticker(Mutex& lock) : lock_(lock) {}
  ~Ticker() EXCLUDES(lock_) { stop(); }
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  // From now on `tick` runs every `interval`, the first at `firstTick` (at
  // once if that has passed), on the ticker's thread with the lock held.
  // `held` is the lock, which the caller holds. REQUIRES: not started before.
  void start(Mutex& held, TickSchedule::Clock::time_point firstTick,
             std::chrono::milliseconds interval, std::function<void()> tick) REQUIRES(held);
  // `job` runs once at `when` (at once if that has passed) on the ticker's
  // thread with the lock held, in place of one not yet run. `held` is the
  // lock, which the caller holds. REQUIRES: started.
  void runAt(Mutex& held, TickSchedule::Clock::time_point when, std::function<void()> job)
      REQUIRES(held);
  // No tick or job runs once this returns; one running ends first.
  void stop() EXCLUDES(lock_);

 private:
  void run() EXCLUDES(lock_);

  Mutex& lock_;
  std::condition_variable changed_;  // stopped, or a job given
  bool stopped_ GUARDED_BY(lock_) = false;
  std::optional<TickSchedule> schedule_ GUARDED_BY(lock_);
  std::function<void()> tick_ GUARDED_BY(lock_);
  std::function<void()> job_ GUARDED_BY(lock_);
  std::thread thread_;  // started and joined by the one thread that starts and stops
};

}  // namespace desktop
