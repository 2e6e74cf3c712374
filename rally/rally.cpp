#include "rally/rally.h"

namespace rally {
namespace {

// Every comparison below is strict or not exactly as the rally's rules have
// it; changing one moves the rally by a pixel and breaks recorded runs.

bool hitByGreen(const Sprite& p, const Sprite& g) {
  // Three relations at the right face, the one facing the court, when it
  // lies strictly inside the puck's span; the horizontal parts come first
  // because they rule out nearly every iteration.
  if (p.Left < g.right() && g.right() < p.right()) {
    const bool topEnd = g.Top < p.bottom() && p.bottom() <= g.Top + 20;
    const bool middle = p.Top >= g.Top + 15 && p.bottom() <= g.bottom() - 15;
    const bool bottomEnd = p.bottom() >= g.bottom() - 15 && p.Top <= g.bottom();
    if (topEnd || middle || bottomEnd) return true;
  }
  // The fourth at its left face.
  return p.Left < g.Left && g.Left < p.right() && g.Top < p.Top && p.bottom() < g.bottom();
}

bool hitByRed(const Sprite& p, const Sprite& r) {
  return p.Left < r.Left && r.Left < p.right() && r.Top < p.Top && p.bottom() < r.bottom();
}

// Up if the puck's top, less 3, lies above the paddle's middle row.
Vertical chaseVertical(const Sprite& p, const Sprite& paddle) {
  return p.Top - 3 < paddle.Top + 30 ? Vertical::Up : Vertical::Down;
}

// True if the puck's rows lie strictly inside the paddle's.
bool puckRowsInside(const Sprite& p, const Sprite& paddle) {
  return paddle.Top < p.Top && p.bottom() < paddle.bottom();
}

void applyVerticalMargins(const Sprite& paddle, std::int32_t courtHeight, Vertical& vertical) {
  if (paddle.Top < 5) {
    vertical = Vertical::Down;
  } else if (paddle.bottom() > courtHeight - 5) {
    vertical = Vertical::Up;
  }
}

// Steps as arithmetic rather than branches: the horizontal one is a coin toss
// while wandering, which a branch would mispredict half of the time.
void movePaddle(Sprite& paddle, Vertical vertical, bool goesLeft) {
  paddle.Top += static_cast<std::int32_t>(vertical == Vertical::Down) -
                static_cast<std::int32_t>(vertical == Vertical::Up);
  paddle.Left += 2 - 4 * static_cast<std::int32_t>(goesLeft);
}

// The functions that draw are templates on the source's type, so that the
// seeded generator's draws inline; any RandomSource works.

// A wandering paddle steps left on 0 and right on 1.
template <typename Source>
bool wander(Source& random, bool& goesLeft) {
  const auto draw = random.RandomBelow(2);
  if (!draw) return false;
  goesLeft = *draw == 0;
  return true;
}

template <typename Source>
bool steerGreen(Rally& r, Source& random) {
  const Sprite& p = r.Puck;
  Sprite& g = r.SpGreen;
  const std::int32_t half = r.PanelBana.Width / 2;
  if (p.Left < half && r.PuckGoesLeft) {
    r.GreenVertical = chaseVertical(p, g);
    r.GreenGoesLeft = !(puckRowsInside(p, g) && p.Left > g.Left);
  } else if (!wander(random, r.GreenGoesLeft)) {
    return false;
  }
  applyVerticalMargins(g, r.PanelBana.Height, r.GreenVertical);
  if (g.Left < 10) {
    r.GreenGoesLeft = false;
  } else if (g.right() + 30 > half) {
    r.GreenGoesLeft = true;
  }
  movePaddle(g, r.GreenVertical, r.GreenGoesLeft);
  return true;
}

template <typename Source>
bool steerRed(Rally& r, Source& random) {
  const Sprite& p = r.Puck;
  Sprite& red = r.SpRed;
  const std::int32_t half = r.PanelBana.Width / 2;
  if (p.Left > half && !r.PuckGoesLeft) {
    r.RedVertical = chaseVertical(p, red);
    r.RedGoesLeft = puckRowsInside(p, red) && p.Left < red.Left;
  } else if (!wander(random, r.RedGoesLeft)) {
    return false;
  }
  applyVerticalMargins(red, r.PanelBana.Height, r.RedVertical);
  if (red.right() > r.PanelBana.Width - 10) {
    r.RedGoesLeft = true;
  } else if (red.Left - 30 < half) {
    r.RedGoesLeft = false;
  }
  movePaddle(red, r.RedVertical, r.RedGoesLeft);
  return true;
}

// A hit sends the puck off at top speed in a new vertical direction, drawn
// with equal chance from up, level and down.
template <typename Source>
bool hit(Rally& r, Source& random, bool goesLeft) {
  r.PuckGoesLeft = goesLeft;
  r.StepsPerTick = kHitSteps;
  const auto draw = random.RandomBelow(3);
  if (!draw) return false;
  r.PuckVertical = static_cast<Vertical>(*draw + 1);
  return true;
}

template <typename Source>
bool iterate(Rally& r, Source& random, std::int32_t i) {
  Sprite& p = r.Puck;
  if (hitByGreen(p, r.SpGreen) && !hit(r, random, false)) return false;
  if (hitByRed(p, r.SpRed) && !hit(r, random, true)) return false;
  if (!steerGreen(r, random) || !steerRed(r, random)) return false;

  if (p.Top < 5) {
    r.PuckVertical = Vertical::Down;
  } else if (p.bottom() > r.PanelBana.Height - 5) {
    r.PuckVertical = Vertical::Up;
  }
  if (p.Left < 0) {
    r.PuckGoesLeft = false;
    r.StepsPerTick = kNormalSteps;
  } else if (p.right() > r.PanelBana.Width - 5) {
    r.PuckGoesLeft = true;
    r.StepsPerTick = kNormalSteps;
  }

  // The gate reads StepsPerTick as this iteration left it, so a hit closes
  // it for the rest of the tick and a side reopens it.
  if (r.StepsPerTick / 3 < i) {
    if (r.PuckVertical == Vertical::Up) {
      p.Top -= 1;
    } else if (r.PuckVertical == Vertical::Down) {
      p.Top += 1;
    }
  }
  p.Left += 1 - 2 * static_cast<std::int32_t>(r.PuckGoesLeft);
  return true;
}

template <typename Source>
bool gameStep(Rally& rally, Source& random) {
  // The tick works on a local copy, which the compiler can keep in registers
  // (the caller's Rally might alias the source). Written back in any case.
  Rally r = rally;
  const std::int32_t n = r.StepsPerTick;  // fixed for the tick, whatever hits and sides do
  bool ok = true;
  for (std::int32_t i = 1; ok && i <= n; ++i) ok = iterate(r, random, i);
  if (ok && r.StepsPerTick > kNormalSteps) r.StepsPerTick -= 1;
  rally = r;
  return ok;
}

}  // namespace

bool StartDemo(Rally& r, RandomSource& random) {
  const Court& court = r.PanelBana;
  r.StepsPerTick = kNormalSteps;
  r.SpGreen.Top = court.Height / 2 - r.SpGreen.Height / 2;
  r.SpGreen.Left = 10;
  r.SpRed.Top = court.Height / 2 - r.SpRed.Height / 2;
  r.SpRed.Left = court.Width - 10 - r.SpRed.Width;
  r.Puck.Left = 600;
  r.Puck.Top = 600;
  r.PuckVertical = Vertical::Level;
  const auto draw = random.RandomBelow(2);
  if (!draw) return false;
  r.PuckGoesLeft = *draw == 1;
  return true;
}

bool GameStep(Rally& r, RandomSource& random) {
  if (auto* seeded = dynamic_cast<SeededRandom*>(&random)) return gameStep(r, *seeded);
  return gameStep(r, random);
}

bool ServeAndFitCourt(Rally& r, RandomSource& random, std::int32_t desktopWidth,
                      std::int32_t desktopHeight) {
  if (!StartDemo(r, random)) return false;
  r.PanelBana.Width = desktopWidth;
  r.PanelBana.Height = desktopHeight;
  return true;
}

}  // namespace rally
