/*
 * Checks frame times and the order of frames by handing FrameSchedule made-up times, so no test
 * waits on a clock. The helpers fill in only delays and loop fields, which is all the schedule
 * reads. The schedule tests call start(), then advance at nextDue() or later, and compare indices,
 * due times or the point where it stops.
 */
#include "gif/frame_schedule.h"

#include <gtest/gtest.h>

namespace gif {
namespace {

// No value means no control extension. The delay is then 0 as well, so only hasControl tells the
// two apart.
GifFrame frameWithDelay(std::optional<int> delay) {
  GifFrame f;
  f.hasControl = delay.has_value();
  f.delay = delay.value_or(0);
  return f;
}

TEST(FrameTime, TwelveMillisecondsAUnitWithFloorsForShortDelays) {
  // 1 to 3 count as 4, giving 4 * 12 = 48; 0 counts as 10, giving 120. 65535 is the largest delay
  // a file can hold and shows that no upper limit applies.
  const std::pair<std::optional<int>, Millis> cases[] = {
      {std::nullopt, 120}, {0, 120},  {1, 48},         {2, 48}, {3, 48}, {4, 48},
      {22, 264},           {33, 396}, {65535, 786420},
  };
  for (const auto& [delay, ms] : cases) {
    EXPECT_EQ(frameTime(frameWithDelay(delay)), ms) << "delay " << delay.value_or(-1);
  }
}

GifAnimation animation(std::vector<int> delays, std::optional<int> loopCount,
                       std::size_t loopFrame = 0) {
  GifAnimation a;
  for (const int d : delays) a.frames.push_back(frameWithDelay(d));
  a.loopCount = loopCount;
  a.loopFrame = loopFrame;
  return a;
}

// The dancer's frames: 396, 264, 396, 396, 396 ms, looping without end.
const GifAnimation kDancer = animation({33, 22, 33, 33, 33}, 0);

TEST(FrameSchedule, OnTimeFramesMakeExactPassesWithoutDrift) {
  FrameSchedule s(kDancer);
  EXPECT_EQ(s.nextDue(), std::nullopt);
  EXPECT_EQ(s.start(1000), 0u);
  Millis now = 1000;
  std::vector<Millis> passStarts{now};
  for (int i = 0; i < 5 * 200; ++i) {
    now = *s.nextDue();  // the timer fires exactly on time
    const std::size_t frame = s.advance(now);
    // start() showed frame 0, so the first advance gives 1 and the fifth wraps to 0.
    EXPECT_EQ(frame, static_cast<std::size_t>((i + 1) % 5));
    if (frame == 0) passStarts.push_back(now);
  }
  ASSERT_EQ(passStarts.size(), 201u);
  for (std::size_t i = 1; i < passStarts.size(); ++i) {
    // 4 * 396 + 264 = 1848.
    ASSERT_EQ(passStarts[i] - passStarts[i - 1], 1848) << "pass " << i;
  }
}

TEST(FrameSchedule, ALateFrameIsShownAtOnceAndTheNextCountsFromIt) {
  FrameSchedule s(kDancer);
  s.start(0);
  EXPECT_EQ(s.nextDue(), 396);
  // The user-interface thread was busy for a second: frame 1 comes late, and
  // not one frame is skipped to catch up.
  EXPECT_EQ(s.advance(1400), 1u);
  // Counted from 1400, when the frame was shown, and not from 396, when it was due.
  EXPECT_EQ(s.nextDue(), 1400 + 264);
  EXPECT_EQ(s.advance(1664), 2u);
  EXPECT_EQ(s.nextDue(), 1664 + 396);
}

TEST(FrameSchedule, AFiniteLoopCountStopsOnTheLastFrame) {
  struct Case {
    std::optional<int> loopCount;
    int passes;
  };
  // No loop extension: one pass; a count of n: n passes.
  for (const Case c : {Case{std::nullopt, 1}, Case{1, 1}, Case{3, 3}}) {
    // The temporary animation may go at once, because the constructor copies the times and loop
    // fields.
    FrameSchedule s(animation({10, 10, 10}, c.loopCount));
    s.start(0);
    // Counts the frame that start() showed.
    int shown = 1;
    while (s.nextDue()) {
      s.advance(*s.nextDue());
      ++shown;
    }
    EXPECT_EQ(shown, 3 * c.passes) << "loop count " << c.loopCount.value_or(-1);
    EXPECT_EQ(s.current(), 2u);
  }
}

TEST(FrameSchedule, ALoopExtensionOnALaterFrameMakesItTheLoopStart) {
  FrameSchedule s(animation({10, 10, 10}, 2, 1));
  std::vector<std::size_t> order{s.start(0)};
  while (s.nextDue()) order.push_back(s.advance(*s.nextDue()));
  // The count of 2 is set at frame 1's first turn only. The first pass end lowers it to 1 and
  // returns to frame 1; the second lowers it to 0 and stops, so frame 0 is shown once.
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 1, 2}));
}

}  // namespace
}  // namespace gif
