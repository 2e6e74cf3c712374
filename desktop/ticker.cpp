#include "desktop/ticker.h"

#include <algorithm>
#include <utility>

namespace desktop {

void Ticker::start(std::chrono::milliseconds interval, std::function<void()> tick) {
  interval_ = interval;
  tick_ = std::move(tick);
  const auto due = std::chrono::steady_clock::now() + interval;
  thread_ = std::thread([this, due] { run(due); });
}

void Ticker::runAt(std::chrono::steady_clock::time_point when, std::function<void()> job) {
  job_ = std::move(job);
  jobDue_ = when;
  changed_.notify_one();
}

void Ticker::stop() {
  {
    const std::lock_guard held(lock_);
    stopped_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Ticker::run(std::chrono::steady_clock::time_point due) {
  using Clock = std::chrono::steady_clock;
  std::unique_lock held(lock_);
  for (;;) {
    const auto next = [&] { return job_ && jobDue_ < due ? jobDue_ : due; };
    // Waiting gives the lock up; it is held again on waking.
    while (!stopped_ && Clock::now() < next()) changed_.wait_until(held, next());
    if (stopped_) return;
    if (job_ && jobDue_ <= std::min(Clock::now(), due)) {
      std::exchange(job_, nullptr)();
      continue;
    }
    tick_();
    due += interval_;
    if (const auto now = Clock::now(); due <= now) due = now + interval_;
  }
}

}  // namespace desktop
