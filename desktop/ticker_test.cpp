#include "desktop/ticker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace desktop {
namespace {

using namespace std::chrono_literals;

// Waits, within reason, for `done` to hold.
template <typename Done>
bool eventually(Done done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(1ms);
  return done();
}

TEST(Ticker, RunsTicksAndJobsOnlyWithTheLockAndNoneOnceStopped) {
  std::mutex lock;
  Ticker ticker(lock);
  std::atomic<int> ticks = 0;
  std::atomic<bool> jobRan = false;
  ticker.start(1ms, [&] { ++ticks; });
  ASSERT_TRUE(eventually([&] { return ticks >= 3; }));
  {
    // Ticks are due all the time; none runs while the lock is held here.
    const std::lock_guard held(lock);
    const int before = ticks;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, before);
    ticker.runAt(std::chrono::steady_clock::now(), [&] { jobRan = true; });
  }
  EXPECT_TRUE(eventually([&] { return jobRan.load(); }));
  {
    const std::lock_guard held(lock);
    ticker.runAt(std::chrono::steady_clock::now() + 1h, [] { ADD_FAILURE() << "a job ran late"; });
  }
  ticker.stop();
  const int stopped = ticks;
  std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ticks, stopped);
}

// Of a job and a tick both due (as they are when the thread runs late), the
// one due first runs first.
TEST(Ticker, AJobDueBeforeTheNextTickRunsBeforeIt) {
  std::mutex lock;
  Ticker ticker(lock);
  std::atomic<int> ticks = 0, ticksBeforeJob = -1;
  {
    const std::lock_guard held(lock);
    ticker.start(10ms, [&] { ++ticks; });
    ticker.runAt(std::chrono::steady_clock::now() + 5ms, [&] { ticksBeforeJob = ticks.load(); });
    std::this_thread::sleep_for(20ms);  // both due when the lock is free
  }
  EXPECT_TRUE(eventually([&] { return ticksBeforeJob >= 0; }));
  EXPECT_EQ(ticksBeforeJob, 0);
}

}  // namespace
}  // namespace desktop
