#include "desktop/ticker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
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
  Mutex lock;
  Ticker ticker(lock);
  std::atomic<int> ticks = 0;
  std::atomic<bool> jobRan = false;
  {
    const MutexLock held(lock);
    ticker.start(lock, std::chrono::steady_clock::now() + 1ms, 1ms, [&] { ++ticks; });
  }
  ASSERT_TRUE(eventually([&] { return ticks >= 3; }));
  {
    // Ticks are due all the time; none runs while the lock is held here.
    const MutexLock held(lock);
    const int before = ticks;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, before);
    ticker.runAt(lock, std::chrono::steady_clock::now(), [&] { jobRan = true; });
  }
  EXPECT_TRUE(eventually([&] { return jobRan.load(); }));
  {
    const MutexLock held(lock);
    ticker.runAt(lock, std::chrono::steady_clock::now() + 1h,
                 [] { ADD_FAILURE() << "a job ran late"; });
  }
  ticker.stop();
  const int stopped = ticks;
  std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ticks, stopped);
}

// Of a job and a tick both due (as they are when the thread runs late), the
// one due first runs first.
TEST(Ticker, AJobDueBeforeTheNextTickRunsBeforeIt) {
  Mutex lock;
  Ticker ticker(lock);
  std::atomic<int> ticks = 0, ticksBeforeJob = -1;
  {
    const MutexLock held(lock);
    ticker.start(lock, std::chrono::steady_clock::now() + 10ms, 10ms, [&] { ++ticks; });
    ticker.runAt(lock, std::chrono::steady_clock::now() + 5ms,
                 [&] { ticksBeforeJob = ticks.load(); });
    std::this_thread::sleep_for(20ms);  // both due when the lock is free
  }
  EXPECT_TRUE(eventually([&] { return ticksBeforeJob >= 0; }));
  EXPECT_EQ(ticksBeforeJob, 0);
}

// At the game timer's own period: a job given while the thread sleeps
// towards the next tick wakes it, and runs at its time, not with that tick.
TEST(Ticker, AJobGivenBetweenTicksRunsAtItsTimeAtTheRealPeriod) {
  using Clock = std::chrono::steady_clock;
  Mutex lock;
  Ticker ticker(lock);
  std::atomic<int> ticks = 0;
  std::atomic<Clock::time_point> jobRan{};
  {
    const MutexLock held(lock);
    ticker.start(lock, Clock::now() + 50ms, 50ms, [&] { ++ticks; });
  }
  ASSERT_TRUE(eventually([&] { return ticks >= 1; }));
  Clock::time_point given;
  {
    // The next tick is due some 50 ms from now.
    const MutexLock held(lock);
    given = Clock::now();
    ticker.runAt(lock, given, [&] { jobRan = Clock::now(); });
  }
  ASSERT_TRUE(eventually([&] { return jobRan.load() != Clock::time_point{}; }));
  EXPECT_LT(jobRan.load() - given, 25ms) << "the job waited for the next tick";
  ticker.stop();
}

// The schedule against a clock of the test's own: `at(ms)` is that many
// milliseconds after an arbitrary start.
TickSchedule::Clock::time_point at(int ms) {
  return TickSchedule::Clock::time_point(std::chrono::milliseconds(1000000 + ms));
}

// Runs `schedule` as the ticker thread does, with each tick taking
// `tickTakes` ms, from `from` until `until`: the times (ms) at which ticks
// ("T") and jobs ("J") began.
std::string play(TickSchedule& schedule, int from, int until, int tickTakes) {
  std::ostringstream log;
  int now = from;
  while (now <= until) {
    switch (schedule.take(at(now))) {
      case TickSchedule::Run::Nothing:
        now = static_cast<int>((schedule.wakeAt() - at(0)) / 1ms);
        break;
      case TickSchedule::Run::Job:
        log << 'J' << now << ' ';
        break;
      case TickSchedule::Run::Tick:
        log << 'T' << now << ' ';
        now += tickTakes;
        schedule.tickRan(at(now));
        break;
    }
  }
  return log.str();
}

TEST(TickSchedule, TicksKeepTheirTimesAndComeLateWithoutABurst) {
  struct Case {
    const char* what;
    int wokenAt, tickTakes;
    const char* ticks;
  };
  const Case cases[] = {
      {"on time", 0, 0, "T50 T100 T150 T200 "},
      {"a slow tick keeps the times", 0, 30, "T50 T100 T150 T200 "},
      {"woken late: one tick at once, then an interval on", 170, 0, "T170 T220 "},
      {"a tick longer than the interval", 0, 70, "T50 T170 "},
  };
  for (const Case& c : cases) {
    TickSchedule schedule(at(50), 50ms);
    EXPECT_EQ(play(schedule, c.wokenAt, 230, c.tickTakes), c.ticks) << c.what;
  }
}

TEST(TickSchedule, AJobRunsAtItsTimeAndBeforeALaterTick) {
  struct Case {
    const char* what;
    int jobAt, wokenAt;
    const char* log;
  };
  const Case cases[] = {
      {"between two ticks", 70, 0, "T50 J70 T100 "},
      {"before the first tick", 20, 0, "J20 T50 T100 "},
      {"on a tick: the job first", 50, 0, "J50 T50 T100 "},
      {"both overdue, the job due first", 40, 60, "J60 T60 T100 "},
      {"both overdue, the tick due first", 55, 60, "T60 J60 T100 "},
  };
  for (const Case& c : cases) {
    TickSchedule schedule(at(50), 50ms);
    schedule.setJob(at(c.jobAt));
    EXPECT_EQ(play(schedule, c.wokenAt, 110, 0), c.log) << c.what;
  }
}

TEST(TickSchedule, ANewJobReplacesOneNotYetRun) {
  TickSchedule schedule(at(50), 50ms);
  schedule.setJob(at(10));
  schedule.setJob(at(30));
  EXPECT_EQ(play(schedule, 0, 60, 0), "J30 T50 ");
}

}  // namespace
}  // namespace desktop
