#include "rally/rally.h"

#include <gtest/gtest.h>

#include <vector>

namespace rally {
namespace {

// A replay that never runs out (the listed values, then `fill` for ever) and
// keeps the bound n of every draw: 3 is a hit, 2 a wandering paddle.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<std::int32_t> script = {}, std::int32_t fill = 0)
      : script_(std::move(script)), fill_(fill) {}
  std::optional<std::int32_t> RandomBelow(std::int32_t n) override {
    const std::int32_t v = bounds_.size() < script_.size() ? script_[bounds_.size()] : fill_;
    bounds_.push_back(n);
    return v % n;
  }
  std::size_t taken() const { return bounds_.size(); }
  const std::vector<std::int32_t>& bounds() const { return bounds_; }

 private:
  std::vector<std::int32_t> script_;
  std::int32_t fill_;
  std::vector<std::int32_t> bounds_;
};

Rally served(std::int32_t width = 1024, std::int32_t height = 768, std::int32_t serveDraw = 0) {
  Rally r;
  ScriptedRandom random({serveDraw});
  EXPECT_TRUE(ServeAndFitCourt(r, random, width, height));
  return r;
}

// Runs exactly one iteration with the vertical gate open: a tick of
// StepsPerTick 1 (a hit leaves 49, a side 10, anything else 1).
void iterateOnce(Rally& r, RandomSource& random) {
  r.StepsPerTick = 1;
  ASSERT_TRUE(GameStep(r, random));
}

struct ServeCase {
  std::int32_t width, height;
};

class Serve : public testing::TestWithParam<ServeCase> {};

TEST_P(Serve, PlacesTheSpritesAsOnTheDescriptionCourtThenTakesTheDesktopSize) {
  const auto [width, height] = GetParam();
  for (const std::int32_t draw : {0, 1}) {
    const Rally r = served(width, height, draw);
    EXPECT_EQ(r.PanelBana.Width, width);
    EXPECT_EQ(r.PanelBana.Height, height);
    EXPECT_EQ(r.SpGreen.Left, 10);
    EXPECT_EQ(r.SpGreen.Top, 354);
    EXPECT_EQ(r.SpRed.Left, 1004);
    EXPECT_EQ(r.SpRed.Top, 354);
    EXPECT_EQ(r.Puck.Left, 600);
    EXPECT_EQ(r.Puck.Top, 600);
    EXPECT_EQ(r.StepsPerTick, 10);
    EXPECT_EQ(r.PuckVertical, Vertical::Level);
    EXPECT_EQ(r.PuckGoesLeft, draw == 1);
    EXPECT_EQ(r.GreenVertical, Vertical::Unset);
    EXPECT_EQ(r.RedVertical, Vertical::Unset);
    EXPECT_FALSE(r.GreenGoesLeft);
    EXPECT_FALSE(r.RedGoesLeft);
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, Serve,
                         testing::Values(ServeCase{1024, 768}, ServeCase{1920, 1080},
                                         ServeCase{800, 600}));

TEST(Serve, FirstTickOnTheDescriptionCourtMovesThePuckTenPixelsLevel) {
  for (const std::int32_t draw : {0, 1}) {
    Rally r = served(1024, 768, draw);
    ScriptedRandom random;
    ASSERT_TRUE(GameStep(r, random));
    EXPECT_EQ(r.Puck.Left, draw == 1 ? 590 : 610);
    EXPECT_EQ(r.Puck.Top, 600);
    EXPECT_EQ(r.StepsPerTick, 10);
  }
}

// Hit tests read the position before anything moves, so one iteration from a
// hand-placed position tells whether it is a hit.
struct HitProbe {
  bool hit;
  bool goesLeft;
};

HitProbe probe(Sprite green, Sprite red, Sprite puck, bool puckGoesLeft) {
  Rally r = served();
  r.SpGreen = green;
  r.SpRed = red;
  r.Puck = puck;
  r.PuckGoesLeft = puckGoesLeft;
  r.PuckVertical = Vertical::Level;
  ScriptedRandom random;
  iterateOnce(r, random);
  const bool hit = !random.bounds().empty() && random.bounds().front() == 3;
  return {hit, r.PuckGoesLeft};
}

TEST(Hits, LeftPaddleRightFaceCoversTopEndMiddleAndBottomEndWithAGap) {
  const Sprite green{10, 300, 10, 60};
  const Sprite red{1004, 354, 10, 60};
  for (std::int32_t top = 270; top <= 370; ++top) {
    const bool expected = (top >= 281 && top <= 300) || (top >= 315 && top <= 360);
    for (const bool goesLeft : {true, false}) {  // the direction is not looked at
      const HitProbe p = probe(green, red, {19, top, 20, 20}, goesLeft);
      EXPECT_EQ(p.hit, expected) << "Top " << top;
      if (p.hit) {
        EXPECT_FALSE(p.goesLeft);
      }
    }
  }
}

TEST(Hits, LeftPaddleLeftFaceCatchesALevelPuckThroughTheGap) {
  const Sprite green{10, 300, 10, 60};
  const Sprite red{1004, 354, 10, 60};
  // A puck in the gap passes the right face while it travels from 19 to 10,
  // and the left face takes it at 9.
  for (std::int32_t top = 301; top <= 314; ++top) {
    for (std::int32_t left = 10; left <= 19; ++left) {
      EXPECT_FALSE(probe(green, red, {left, top, 20, 20}, true).hit) << left << "," << top;
    }
    EXPECT_TRUE(probe(green, red, {9, top, 20, 20}, true).hit) << "Top " << top;
  }
  // At 0 the right face is out of the puck's span: the left face alone.
  for (std::int32_t top = 299; top <= 341; ++top) {
    const bool expected = top >= 301 && top <= 339;
    EXPECT_EQ(probe(green, red, {0, top, 20, 20}, true).hit, expected) << "Top " << top;
  }
}

TEST(Hits, RightPaddleOnlyItsLeftFaceWithThePuckStrictlyInsideItsRows) {
  const Sprite green{10, 354, 10, 60};
  const Sprite red{1004, 300, 10, 60};
  for (std::int32_t left = 983; left <= 1005; ++left) {
    for (std::int32_t top = 298; top <= 342; ++top) {
      const bool expected = left >= 985 && left <= 1003 && top >= 301 && top <= 339;
      const HitProbe p = probe(green, red, {left, top, 20, 20}, false);
      ASSERT_EQ(p.hit, expected) << "Left " << left << " Top " << top;
      if (p.hit) {
        EXPECT_TRUE(p.goesLeft);
      }
    }
  }
}

TEST(Hits, BothPaddlesInOneIterationSendThePuckLeftAndTheSecondDrawDecides) {
  Rally r = served();
  r.SpGreen = {95, 300, 10, 60};
  r.SpRed = {110, 300, 10, 60};
  r.Puck = {100, 320, 20, 20};
  ScriptedRandom random({0, 2});
  iterateOnce(r, random);
  EXPECT_TRUE(r.PuckGoesLeft);
  EXPECT_EQ(r.PuckVertical, Vertical::Down);
  EXPECT_EQ(r.StepsPerTick, kHitSteps - 1);
  // Two hit draws; then the left paddle chases the puck going left, and the
  // right paddle, left of half, wanders.
  EXPECT_EQ(random.taken(), 3u);
}

TEST(Draws, OnePerWanderingPaddleInAnIterationWithoutHits) {
  struct Case {
    std::int32_t puckLeft;
    bool goesLeft;
    std::size_t draws;
  };
  // Half of a 1024 court is 512: a puck exactly there is chased by neither.
  for (const Case c : {Case{512, true, 2}, Case{512, false, 2}, Case{300, true, 1},
                       Case{300, false, 2}, Case{700, false, 1}, Case{700, true, 2}}) {
    Rally r = served();
    r.Puck.Left = c.puckLeft;
    r.Puck.Top = 100;
    r.PuckGoesLeft = c.goesLeft;
    ScriptedRandom random;
    iterateOnce(r, random);
    EXPECT_EQ(random.taken(), c.draws) << "Left " << c.puckLeft << " goesLeft " << c.goesLeft;
  }
}

TEST(Tick, AHitInIterationFiveStillRunsTheFixedCountAndClosesTheVerticalGate) {
  // The puck runs right at 23 with the left paddle wandering right behind it
  // at 2 pixels an iteration: its right face enters the puck's span in
  // iteration 5 (middle relation, puck rows 316..).
  Rally r = served();
  r.SpGreen = {10, 300, 10, 60};
  r.Puck = {23, 316, 20, 20};
  r.PuckGoesLeft = false;
  r.PuckVertical = Vertical::Down;
  // Per iteration: [hit draw,] green's wander, red's wander. Green steps right
  // until the hit, then left, so the hit does not repeat.
  ScriptedRandom random({1, 0, 1, 0, 1, 0, 1, 0, /*hit: down*/ 2, 0, 0}, 0);
  ASSERT_TRUE(GameStep(r, random));
  EXPECT_EQ(random.taken(), 21u);
  EXPECT_EQ(r.StepsPerTick, 49);
  EXPECT_EQ(r.PuckVertical, Vertical::Down);
  EXPECT_EQ(r.Puck.Left, 33);
  EXPECT_EQ(r.Puck.Top, 317);  // only iteration 4 moved vertically

  ASSERT_TRUE(GameStep(r, random));  // 49 iterations, vertical in 17..49
  EXPECT_EQ(r.Puck.Left, 82);
  EXPECT_EQ(r.Puck.Top, 317 + 33);
  EXPECT_EQ(r.StepsPerTick, 48);
}

TEST(Tick, ASideInAFastTickDropsTheSpeedAtOnceAndOpensTheGate) {
  Rally r = served();
  r.StepsPerTick = 45;  // gate 15 < i until the side
  r.Puck = {990, 100, 20, 20};
  r.PuckGoesLeft = false;
  r.PuckVertical = Vertical::Down;
  ScriptedRandom random;
  ASSERT_TRUE(GameStep(r, random));
  // Iterations 1-10 run right to 1000; iteration 11 turns at the side, and
  // iterations 11-45 all run left and down (10 / 3 < i).
  EXPECT_TRUE(r.PuckGoesLeft);
  EXPECT_EQ(r.Puck.Left, 1000 - 35);
  EXPECT_EQ(r.Puck.Top, 100 + 35);
  EXPECT_EQ(r.StepsPerTick, 10);
}

TEST(Tick, MarginsTurnThePuckAtTheirExactBounds) {
  struct Case {
    const char* name;
    Sprite puck;
    bool goesLeft;
    Vertical vertical;
    std::int32_t left, top;  // after one iteration
    bool goesLeftAfter;
    Vertical verticalAfter;
    std::int32_t steps;  // StepsPerTick after: 10 once a side turned it
  };
  const Case cases[] = {
      {"top 5 goes on up", {500, 5, 20, 20}, false, Vertical::Up, 501, 4, false, Vertical::Up, 1},
      {"top 4 turns down", {500, 4, 20, 20}, false, Vertical::Up, 501, 5, false, Vertical::Down, 1},
      {"bottom 743 goes on",
       {500, 743, 20, 20},
       false,
       Vertical::Down,
       501,
       744,
       false,
       Vertical::Down,
       1},
      {"bottom 744 turns up",
       {500, 744, 20, 20},
       false,
       Vertical::Down,
       501,
       743,
       false,
       Vertical::Up,
       1},
      {"left 0 goes on",
       {0, 300, 20, 20},
       true,
       Vertical::Level,
       -1,
       300,
       true,
       Vertical::Level,
       1},
      {"left -1 turns",
       {-1, 300, 20, 20},
       true,
       Vertical::Level,
       0,
       300,
       false,
       Vertical::Level,
       10},
      {"right 999 goes on",
       {999, 100, 20, 20},
       false,
       Vertical::Level,
       1000,
       100,
       false,
       Vertical::Level,
       1},
      {"right 1000 turns",
       {1000, 100, 20, 20},
       false,
       Vertical::Level,
       999,
       100,
       true,
       Vertical::Level,
       10},
  };
  for (const Case& c : cases) {
    Rally r = served();
    r.SpGreen = {10, 600, 10, 60};  // out of the puck's way
    r.SpRed = {1004, 600, 10, 60};
    r.Puck = c.puck;
    r.PuckGoesLeft = c.goesLeft;
    r.PuckVertical = c.vertical;
    ScriptedRandom random;
    iterateOnce(r, random);
    EXPECT_EQ(r.Puck.Left, c.left) << c.name;
    EXPECT_EQ(r.Puck.Top, c.top) << c.name;
    EXPECT_EQ(r.PuckGoesLeft, c.goesLeftAfter) << c.name;
    EXPECT_EQ(r.PuckVertical, c.verticalAfter) << c.name;
    EXPECT_EQ(r.StepsPerTick, c.steps) << c.name;
  }
}

TEST(Steering, AChasingPaddleAlternatesBetweenThirtyThreeAndThirtyTwoAboveALevelPuck) {
  Rally r = served();
  r.SpGreen = {10, 300, 10, 60};
  r.Puck = {400, 400, 20, 20};
  r.PuckGoesLeft = true;
  ScriptedRandom random;
  std::vector<std::int32_t> tops, lefts;
  for (int i = 0; i < 90; ++i) {
    iterateOnce(r, random);
    tops.push_back(r.SpGreen.Top);
    lefts.push_back(r.SpGreen.Left);
  }
  EXPECT_EQ(tops[0], 301);  // chasing: down towards the puck, one pixel each
  for (std::size_t i = 70; i < tops.size(); ++i) {
    EXPECT_EQ(tops[i], (i % 2 == 0) ? 400 - 33 : 400 - 32) << "iteration " << i + 1;
    // The puck's rows now lie inside the paddle's: it steps towards the puck.
    EXPECT_EQ(lefts[i], lefts[i - 1] + 2) << "iteration " << i + 1;
  }
}

TEST(Steering, OnAnEightHundredCourtTheRightPaddleIsForcedLeftUntil780) {
  Rally r = served(800, 600, 1);  // the puck goes left: the right paddle wanders
  ScriptedRandom random({}, 1);   // every wander asks for a step right
  for (std::int32_t expected = 1002; expected >= 780; expected -= 2) {
    iterateOnce(r, random);
    ASSERT_EQ(r.SpRed.Left, expected);
  }
  iterateOnce(r, random);
  EXPECT_EQ(r.SpRed.Left, 782);  // at 780 its own step right takes effect
  iterateOnce(r, random);
  EXPECT_EQ(r.SpRed.Left, 780);
}

TEST(Steering, OnlyTheChaseAndTheMarginsChangeAVerticalCode) {
  Rally r = served(1024, 768, 1);  // puck at 600 goes left: both paddles wander
  ScriptedRandom random;
  ASSERT_TRUE(GameStep(r, random));
  EXPECT_EQ(r.GreenVertical, Vertical::Unset);
  EXPECT_EQ(r.SpGreen.Top, 354);
  // A wandering paddle sweeps on in its last direction and reverses at 4.
  r.SpGreen.Top = 8;
  r.GreenVertical = Vertical::Up;
  std::vector<std::int32_t> tops;
  for (int i = 0; i < 8; ++i) {
    iterateOnce(r, random);
    tops.push_back(r.SpGreen.Top);
  }
  EXPECT_EQ(tops, (std::vector<std::int32_t>{7, 6, 5, 4, 5, 6, 7, 8}));
}

// Between ticks every sprite keeps to its range once it has entered it, and
// the speed to 10..49; the paddles keep the parity of their serve.
void checkInvariants(std::int32_t width, std::int32_t height, std::uint64_t seed,
                     long long iterations) {
  Rally r;
  SeededRandom random(seed);
  ASSERT_TRUE(ServeAndFitCourt(r, random, width, height));
  const std::int32_t half = width / 2;
  struct Range {
    std::int32_t lo, hi;
    bool contains(std::int32_t v) const { return lo <= v && v <= hi; }
  };
  struct Tracked {
    const std::int32_t* value;
    Range range;
    bool inside = false;
  };
  Tracked tracked[] = {
      {&r.SpGreen.Left, {8, half - 38}},        {&r.SpGreen.Top, {4, height - 64}},
      {&r.SpRed.Left, {half + 28, width - 18}}, {&r.SpRed.Top, {4, height - 64}},
      {&r.Puck.Left, {-1, width - 24}},         {&r.Puck.Top, {4, height - 24}},
  };
  long long done = 0;
  while (done < iterations) {
    done += r.StepsPerTick;
    ASSERT_TRUE(GameStep(r, random));
    ASSERT_GE(r.StepsPerTick, 10);
    ASSERT_LE(r.StepsPerTick, 49);
    ASSERT_EQ(r.SpGreen.Left % 2, 0);
    ASSERT_EQ(r.SpRed.Left % 2, 0);
    for (Tracked& t : tracked) {
      if (t.inside) {
        ASSERT_TRUE(t.range.contains(*t.value))
            << *t.value << " left " << t.range.lo << ".." << t.range.hi << " after " << done;
      } else {
        t.inside = t.range.contains(*t.value);
      }
    }
  }
  for (const Tracked& t : tracked) EXPECT_TRUE(t.inside) << t.range.lo << ".." << t.range.hi;
}

TEST(LongRun, TenMillionIterationsKeepEverySpriteInItsRange) {
  checkInvariants(1024, 768, 1, 10'000'000);
  checkInvariants(1920, 1080, 2, 10'000'000);
  checkInvariants(800, 600, 3, 10'000'000);
}

TEST(LongRun, SameSeedAndCourtGiveTheSameRally) {
  auto run = [](std::uint64_t seed, std::int32_t width) {
    Rally r;
    SeededRandom random(seed);
    EXPECT_TRUE(ServeAndFitCourt(r, random, width, 1080));
    std::vector<std::int32_t> trace;
    for (int tick = 0; tick < 20000; ++tick) {
      EXPECT_TRUE(GameStep(r, random));
      trace.insert(trace.end(), {r.Puck.Left, r.Puck.Top, r.SpGreen.Left, r.SpGreen.Top,
                                 r.SpRed.Left, r.SpRed.Top, r.StepsPerTick});
    }
    return trace;
  };
  const auto a = run(2026, 1920);
  EXPECT_EQ(a, run(2026, 1920));
  EXPECT_NE(a, run(2027, 1920));
  EXPECT_NE(a, run(2026, 1918));
}

TEST(LongRun, ARecordedSeedReplaysToTheSamePlace) {
  // Pins the generator and the engine together: any change to either moves
  // the rally, and gcc and clang builds agree on it.
  Rally r;
  SeededRandom random(2026);
  ASSERT_TRUE(ServeAndFitCourt(r, random, 1920, 1080));
  for (int tick = 0; tick < 10000; ++tick) ASSERT_TRUE(GameStep(r, random));
  EXPECT_EQ(r.Puck.Left, 1640);
  EXPECT_EQ(r.Puck.Top, 122);
  EXPECT_EQ(r.SpGreen.Left, 362);
  EXPECT_EQ(r.SpGreen.Top, 530);
  EXPECT_EQ(r.SpRed.Left, 1900);
  EXPECT_EQ(r.SpRed.Top, 243);
  EXPECT_EQ(r.StepsPerTick, 14);
}

TEST(ReplaySource, RunningOutStopsTheTickAndSaysSo) {
  Rally r;
  ReplayRandom empty({});
  EXPECT_FALSE(ServeAndFitCourt(r, empty, 1024, 768));
  EXPECT_EQ(r.PanelBana.Width, 1024);  // the court is fitted only after a full serve

  ReplayRandom three({1, 0, 0, 0});  // the serve, then 1.5 iterations of wandering
  ASSERT_TRUE(ServeAndFitCourt(r, three, 1024, 768));
  EXPECT_FALSE(GameStep(r, three));
  EXPECT_EQ(three.drawsTaken(), 4u);
}

}  // namespace
}  // namespace rally
