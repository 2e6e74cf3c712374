// The rally engine: the hidden court, its three sprites, the rally state, the
// serve and the per-tick game step with its paddle steering. Headless and
// deterministic: it reads no clock, no screen and no global; the court's size
// and the random source are handed in. One thread at a time.
#pragma once

#include <cstdint>

#include "rally/random.h"

namespace rally {

// Vertical direction of the puck or of a paddle. The raw values are part of
// the rally (a hit draws RandomBelow(3) + 1); a paddle starts at Unset, and
// every code but Up and Down leaves a paddle where it is.
enum class Vertical : std::int32_t { Unset = 0, Up = 1, Level = 2, Down = 3 };

// An image on the court, in court pixels, y growing downwards. It covers the
// columns Left .. Left + Width - 1 and the rows Top .. Top + Height - 1.
// Positions are stored exactly as set: nothing clamps a sprite to the court.
struct Sprite {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  // One past the last column and row.
  std::int32_t right() const { return Left + Width; }
  std::int32_t bottom() const { return Top + Height; }
};

struct Court {
  std::int32_t Width = 1024;  // the size the main window's description gives
  std::int32_t Height = 768;
};

// The whole rally: court, sprites and the seven state variables, all plain
// data with no invariant to guard, so tests may set up any position. A new
// Rally is the state at program start (everything zero, the description's
// court and sprite sizes); StartDemo serves.
struct Rally {
  Court PanelBana;
  Sprite SpGreen{0, 0, 10, 60};  // the left paddle
  Sprite SpRed{0, 0, 10, 60};    // the right paddle
  Sprite Puck{0, 0, 20, 20};

  bool PuckGoesLeft = false;
  Vertical PuckVertical = Vertical::Unset;
  std::int32_t StepsPerTick = 0;  // iterations of the next tick, 10..49 between ticks
  Vertical GreenVertical = Vertical::Unset;
  bool GreenGoesLeft = false;
  Vertical RedVertical = Vertical::Unset;
  bool RedGoesLeft = false;
};

// The speeds of the puck, in iterations per tick.
inline constexpr std::int32_t kNormalSteps = 10;
inline constexpr std::int32_t kHitSteps = 50;

// The serve: places the sprites against the court's current size and draws
// the puck's horizontal direction (the run's first draw). Returns false, with
// the serve incomplete, if the random source ran out.
[[nodiscard]] bool StartDemo(Rally& rally, RandomSource& random);

// One tick: StepsPerTick iterations of hit tests, paddle steering and puck
// move, then the speed decays by one towards 10. Returns false if the random
// source ran out; the tick is then left part-way and the rally must not be
// stepped again. REQUIRES: StartDemo has served.
[[nodiscard]] bool GameStep(Rally& rally, RandomSource& random);

// Start-up as the desktop program does it: serve on the court the rally has
// now (the description's 1024 x 768), then give the court the desktop's size,
// width first. The caller seeds `random` just before. Returns false if the
// random source ran out during the serve.
[[nodiscard]] bool ServeAndFitCourt(Rally& rally, RandomSource& random, std::int32_t desktopWidth,
                                    std::int32_t desktopHeight);

}  // namespace rally
