// The show's clock: the main window's two timers and what each changes on
// screen. Shared by the program, which arms the timers, and the recorder,
// which replays them on an ideal clock.
#pragma once

#include <cstdint>

namespace show {

// One game step, then the followers move to their sprites (from 50 ms on).
inline constexpr int kGameTimerMs = 50;
// Once: the black maximized main window becomes the bar.
inline constexpr int kBarTimerMs = 200;

// True if, `ms` milliseconds after start, the main window is the bar rather
// than the maximized black window; it never turns back.
constexpr bool barIsUp(std::int64_t ms) {
  return ms >= kBarTimerMs;
}

}  // namespace show
