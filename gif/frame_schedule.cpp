#include "gif/frame_schedule.h"

namespace gif {

Millis delayTime(int delay) {
  // Twelve, not the GIF standard's ten: the dancer is timed by it (one
  // pass of its five frames lasts 1,848 ms).
  constexpr Millis kMsPerUnit = 12;
  if (delay == 0) return 10 * kMsPerUnit;
  if (delay <= 3) return 4 * kMsPerUnit;
  return delay * kMsPerUnit;
}

FrameSchedule::FrameSchedule(const GifAnimation& animation)
    : fileLoopCount_(animation.loopCount), fileLoopFrame_(animation.loopFrame) {
  for (const GifFrame& frame : animation.frames) times_.push_back(frameTime(frame));
}

std::size_t FrameSchedule::start(Millis now) {
  loopApplied_ = false;
  endless_ = false;
  loopsLeft_ = 1;
  loopStart_ = 0;
  beginTurn(0, now);
  return 0;
}

std::size_t FrameSchedule::advance(Millis now) {
  beginTurn(current_ + 1 < times_.size() ? current_ + 1 : loopStart_, now);
  return current_;
}

void FrameSchedule::beginTurn(std::size_t frame, Millis now) {
  current_ = frame;
  if (fileLoopCount_ && !loopApplied_ && frame == fileLoopFrame_) {
    loopApplied_ = true;
    endless_ = *fileLoopCount_ == 0;
    loopsLeft_ = *fileLoopCount_;
    loopStart_ = frame;
  }
  due_ = now + times_[frame];
  if (frame + 1 == times_.size() && !endless_) {
    // The end of a pass: the last frame stays for good once the count is spent.
    if (loopsLeft_ > 0) --loopsLeft_;
    if (loopsLeft_ == 0) due_.reset();
  }
}

}  // namespace gif
