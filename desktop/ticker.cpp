/*
 * A loop on its own thread holds the lock except while waiting; runAt and stop change the shared
 * state under that lock, then wake it to look again.
 */
#include "desktop/ticker.h"

#include <utility>

namespace desktop {

void Ticker::start(Mutex& held, TickSchedule::Clock::time_point firstTick,
                   std::chrono::milliseconds interval, std::function<void()> tick) {
  (void)held;
  lock_.assertHeld();  // the same lock
  schedule_.emplace(firstTick, interval);
  tick_ = std::move(tick);
  thread_ = std::thread([this] { run(); });
}

void Ticker::runAt(Mutex& held, TickSchedule::Clock::time_point when, std::function<void()> job) {
  (void)held;
  lock_.assertHeld();  // the same lock
  job_ = std::move(job);
  schedule_->setJob(when);
  changed_.notify_one();
}

void Ticker::stop() {
  {
    const MutexLock held(lock_);
    stopped_ = true;
  }
  changed_.notify_all();
  // Joined with the lock released, since run() must retake it to see stopped_.
  if (thread_.joinable()) thread_.join();
}

void Ticker::run() {
  using Clock = TickSchedule::Clock;
  const MutexLock held(lock_);
  while (!stopped_) {
    switch (schedule_->take(Clock::now())) {
      case TickSchedule::Run::Nothing:
        // Waiting gives the lock up; it is held again on waking.
        lock_.waitUntil(changed_, schedule_->wakeAt());
        break;
      case TickSchedule::Run::Job:
        // Emptied before the call, so a job that calls runAt for its successor keeps it.
        std::exchange(job_, nullptr)();
        break;
      case TickSchedule::Run::Tick:
        tick_();
        // With a 50 ms interval, a tick due at 50 that ends at 120 is next due at 170.
        schedule_->tickRan(Clock::now());
        break;
    }
  }
}

}  // namespace desktop
