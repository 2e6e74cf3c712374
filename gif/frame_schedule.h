// When each frame of an animation is shown: the frame time policy and the
// schedule of passes and loops. Pure: time is handed in, in milliseconds on
// any monotonic clock, and nothing here sleeps or paints. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "gif/decode.h"

namespace gif {

using Millis = std::int64_t;

// How long a frame stands whose graphic control extension gives `delay`
// hundredths of a second: the delay times 12 ms, where a delay of 1 to 3
// counts as 4 and a delay of 0 as 10. There is no upper limit. This is the
// one place where GIF delays become times.
Millis delayTime(int delay);

// A frame without a graphic control extension stands as one with delay 0.
inline Millis frameTime(const GifFrame& frame) {
  return delayTime(frame.hasControl ? frame.delay : 0);
}

// Plays the frames in order. The loop count starts at 1 (one pass); the first
// loop extension, when its frame's turn comes, sets it (0: without end) and
// makes that frame the loop start. After the last frame a finite count is
// lowered by one; while it has not reached 0 the next pass begins at the loop
// start, otherwise the animation stops with the last frame shown.
//
// A frame is due when the previous frame's time has passed, counted from the
// moment the previous frame's turn began (the call that returned it), so the
// time spent decoding and painting does not lengthen a frame. A frame that is
// late is shown at once, and no frame is ever skipped.
class FrameSchedule {
 public:
  // REQUIRES: at least one frame.
  explicit FrameSchedule(const GifAnimation& animation);

  // Frame 0's turn begins at `now`; returns 0.
  std::size_t start(Millis now);

  // When the next frame is due; nullopt before start() and once the
  // animation has stopped.
  std::optional<Millis> nextDue() const { return due_; }

  // The next frame's turn begins at `now`; returns its index.
  // REQUIRES: nextDue() has a value and now >= *nextDue().
  std::size_t advance(Millis now);

  std::size_t current() const { return current_; }

 private:
  void beginTurn(std::size_t frame, Millis now);

  std::vector<Millis> times_;
  std::optional<int> fileLoopCount_;
  std::size_t fileLoopFrame_;
  bool loopApplied_ = false;
  bool endless_ = false;
  int loopsLeft_ = 1;
  std::size_t loopStart_ = 0;
  std::size_t current_ = 0;
  std::optional<Millis> due_;
};

}  // namespace gif
