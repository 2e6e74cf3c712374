/*
 * Drives MainFormHandlers against a fake platform that keeps its windows in memory and writes the
 * calls that act on them to one shared log. Comparing a whole log checks the values, their order
 * and the absence of further calls at once. A test sets the capture first, since FormCreate reads
 * it to size the court, then clears the log so that only the handler under test is left in it. The
 * scale check, unfitScale, needs no platform and is tested by its returned text.
 */
#include "desktop/handlers.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace desktop {
namespace {

// Records every platform call in one log, in order.
class RecordingPlatform final : public Platform {
 public:
  // A window that is only a set of bounds and a name. It holds a reference to its platform, whose
  // log it appends to, so the log lines of all four windows fall into one sequence.
  class Window final : public WindowOps {
   public:
    Window(RecordingPlatform& p, std::string name, Outer start)
        : p_(p), name_(std::move(name)), outer_(start) {}
    Outer outer() const override { return outer_; }
    // Stores the bounds whole but logs only the side named by `changed`, so one assignment gives
    // one line, such as "red.Top=214".
    void setOuter(const Outer& bounds, Bound changed) override {
      outer_ = bounds;
      // Indexed by the value of Bound, so the names must stand in the order of its enumerators,
      // counted from 0.
      static const char* kNames[] = {"Left", "Top", "Width", "Height"};
      const int v = changed == Bound::Left    ? bounds.left
                    : changed == Bound::Top   ? bounds.top
                    : changed == Bound::Width ? bounds.width
                                              : bounds.height;
      p_.log.push_back(name_ + "." + kNames[static_cast<int>(changed)] + "=" + std::to_string(v));
    }
    void restore() override {
      // None of the four values equals one of the bar's (top 10, width 200, height 60, left 300 or
      // more in the tests), so no assignment after a restore is skipped as unchanged.
      outer_ = {50, 50, 224, 162};  // where the platform puts a restored window
      p_.log.push_back(name_ + ".restore");
    }
    void close() override { p_.log.push_back(name_ + ".close"); }

   private:
    RecordingPlatform& p_;
    std::string name_;
    Outer outer_;
  };

  DesktopCapture captureDesktop() override {
    log.push_back("capture");
    return capture;
  }
  // A fixed seed makes every rally here repeatable, which the exact serve positions and the run of
  // ticks rely on.
  std::uint64_t timeOfDaySeed() override {
    log.push_back("seed");
    return 1;
  }
  WindowOps& mainWindow() override { return main; }
  WindowOps& rightPaddleWindow() override { return red; }
  WindowOps& leftPaddleWindow() override { return white; }
  WindowOps& puckWindow() override { return puck; }
  void commitBounds() override { log.push_back("commit"); }
  void stopBarTimer() override { log.push_back("barTimer.stop"); }
  void showMessage(const std::string& text) override { log.push_back("message:" + text); }

  std::vector<std::string> log;
  DesktopCapture capture{{1024, 768}, 1};
  Window main{*this, "main", {0, 0, 1024, 768}};
  // The followers start at sizes other than 30 x 100 and 125 x 121, so the first tick has to log
  // their heights and widths too.
  Window red{*this, "red", {263, 214, 118, 186}};
  Window white{*this, "white", {200, 120, 118, 186}};
  Window puck{*this, "puck", {200, 177, 129, 135}};
};

TEST(FormCreate, CapturesThenSeedsThenServesOnTheDescriptionCourtThenFitsIt) {
  struct Case {
    QSize capture;
    double scale;  // the capture's device pixels per court pixel
    QSize court;
  };
  // A capture without both sides positive leaves the desktop at 800 x 400.
  // On a scaled screen the court is the capture's size in court pixels,
  // truncated.
  for (const Case c :
       {Case{{1920, 1080}, 1, {1920, 1080}}, Case{{1366, 768}, 1, {1366, 768}},
        Case{{0, 0}, 1, {800, 400}}, Case{{1920, 0}, 1, {800, 400}}, Case{{0, 1080}, 1, {800, 400}},
        Case{{3840, 2160}, 2, {1920, 1080}}, Case{{2880, 1620}, 1.5, {1920, 1080}},
        Case{{3841, 2159}, 2, {1920, 1079}}, Case{{1366, 768}, 1.25, {1092, 614}},
        // 2112 / 1.1 falls just below 1920 in floating point.
        Case{{2112, 1188}, 1.1, {1920, 1080}}}) {
    RecordingPlatform p;
    p.capture = {c.capture, c.scale};
    MainFormHandlers handlers(p);
    handlers.FormCreate();
    // Start-up moves no window and commits nothing; the followers get their places from the first
    // tick.
    EXPECT_EQ(p.log, (std::vector<std::string>{"capture", "seed"}));
    EXPECT_EQ(handlers.desktopSize(), c.court);
    const rally::Rally& r = handlers.rally();
    EXPECT_EQ(r.PanelBana.Width, c.court.width());
    EXPECT_EQ(r.PanelBana.Height, c.court.height());
    // The same in every case, whatever the capture: the serve comes before the court takes the
    // desktop's size, and the seed does not change.
    EXPECT_EQ(r.SpRed.Left, 1004);  // served as on 1024 x 768
    EXPECT_EQ(r.SpGreen.Top, 354);
  }
}

TEST(TimerSpelTimer, SetsTheTwelveBoundsInOrderSkipsUnchangedOnesThenCommits) {
  RecordingPlatform p;
  MainFormHandlers handlers(p);
  handlers.FormCreate();
  p.log.clear();
  handlers.TimerSpelTimer();
  const rally::Rally& r = handlers.rally();
  auto set = [](const char* w, const char* b, int v) {
    return std::string(w) + "." + b + "=" + std::to_string(v);
  };
  // The followers take Height before Width, while the bar takes Width before Height; the log
  // comparison holds both orders fixed.
  EXPECT_EQ(p.log, (std::vector<std::string>{
                       set("red", "Left", r.SpRed.Left),
                       set("red", "Top", r.SpRed.Top),
                       set("red", "Height", 100),
                       set("red", "Width", 30),
                       set("white", "Left", r.SpGreen.Left),
                       set("white", "Top", r.SpGreen.Top),
                       set("white", "Height", 100),
                       set("white", "Width", 30),
                       set("puck", "Left", r.Puck.Left),
                       set("puck", "Top", r.Puck.Top),
                       set("puck", "Height", 121),
                       set("puck", "Width", 125),
                       "commit",
                   }));
  EXPECT_EQ(p.red.outer(), (Outer{r.SpRed.Left, r.SpRed.Top, 30, 100}));

  // Later ticks change only the places of windows whose sprites moved.
  for (int tick = 0; tick < 200; ++tick) {
    // A copy, not a reference: rally() returns the live state, which the next tick changes.
    const rally::Rally before = handlers.rally();
    p.log.clear();
    handlers.TimerSpelTimer();
    const rally::Rally& after = handlers.rally();
    std::vector<std::string> expected;
    // The windows already stand where the last tick put the sprites, so a coordinate that did not
    // change must leave no line. Sizes are not expected again, but the commit is, even on a tick
    // that moves nothing.
    auto expect = [&](const char* w, int was, int now, const char* b) {
      if (was != now) expected.push_back(set(w, b, now));
    };
    expect("red", before.SpRed.Left, after.SpRed.Left, "Left");
    expect("red", before.SpRed.Top, after.SpRed.Top, "Top");
    expect("white", before.SpGreen.Left, after.SpGreen.Left, "Left");
    expect("white", before.SpGreen.Top, after.SpGreen.Top, "Top");
    expect("puck", before.Puck.Left, after.Puck.Left, "Left");
    expect("puck", before.Puck.Top, after.Puck.Top, "Top");
    expected.push_back("commit");
    ASSERT_EQ(p.log, expected) << "tick " << tick;
  }
}

TEST(Timer1Timer, RestoresThenMakesTheBarInFourMovesThenStopsAndCommits) {
  struct Case {
    QSize desktop;
    int left;
  };
  // The left side is half the court's width less 100: 1366 / 2 - 100 = 583. An empty capture
  // leaves the court 800 wide, hence 300.
  for (const Case c : {Case{{1024, 768}, 412}, Case{{1366, 768}, 583}, Case{{1920, 1080}, 860},
                       Case{{0, 0}, 300}}) {
    RecordingPlatform p;
    p.capture = {c.desktop, 1};
    MainFormHandlers handlers(p);
    handlers.FormCreate();
    p.log.clear();
    handlers.Timer1Timer();
    EXPECT_EQ(p.log, (std::vector<std::string>{
                         "main.restore", "main.Left=" + std::to_string(c.left), "main.Top=10",
                         "main.Width=200", "main.Height=60", "barTimer.stop", "commit"}));
  }
}

// A desktop that changes size gives the court its new size; the bar, once
// made, moves to the new top centre in one commit, and the sprites come
// back into a smaller court at the rally's own speeds.
TEST(ResizeCourt, TheCourtTakesTheNewSizeAndTheBarGoesToItsTopCentre) {
  // Going from 1920 to 1280 wide moves the bar from 860 to 540; its top stays 10, so only Left is
  // logged. With the width unchanged, or the bar not yet made, resizeCourt returns before the
  // commit and the log stays empty.
  const struct Case {
    QSize from, to;
    bool barMade;
    std::vector<std::string> log;
  } cases[] = {
      {{1920, 1080}, {1280, 720}, true, {"main.Left=540", "commit"}},
      {{1024, 768}, {1920, 1080}, true, {"main.Left=860", "commit"}},
      {{1920, 1080}, {1920, 720}, true, {}},  // the bar stays at the same centre
      {{1920, 1080}, {1280, 720}, false, {}},
  };
  for (const Case& c : cases) {
    RecordingPlatform p;
    p.capture = {c.from, 1};
    MainFormHandlers handlers(p);
    handlers.FormCreate();
    if (c.barMade) handlers.Timer1Timer();
    // Lets the rally run for a while on the old court, so that the resize meets sprites in play
    // and not just served.
    for (int tick = 0; tick < 40; ++tick) handlers.TimerSpelTimer();
    ASSERT_TRUE(handlers.courtFits(c.to));
    p.log.clear();
    handlers.resizeCourt(c.to);
    EXPECT_EQ(p.log, c.log) << c.to.width() << "x" << c.to.height();
    EXPECT_EQ(handlers.desktopSize(), c.to);
    EXPECT_FALSE(handlers.courtFits(c.to)) << "the same size again";
    // Within 5 s (100 ticks) every sprite lies in the court.
    const auto inside = [&c](const rally::Sprite& s) {
      return s.Left >= 0 && s.Top >= 0 && s.Left + s.Width <= c.to.width() &&
             s.Top + s.Height <= c.to.height();
    };
    int tick = 0;
    // Looks before it steps, so sprites that already fit need no tick. All three must be inside at
    // the same moment, and `tick` reaches 100 only if that was never seen.
    for (; tick < 100; ++tick) {
      const rally::Rally& r = handlers.rally();
      if (inside(r.Puck) && inside(r.SpGreen) && inside(r.SpRed)) break;
      handlers.TimerSpelTimer();
    }
    EXPECT_LT(tick, 100) << "sprites outside a " << c.to.width() << "x" << c.to.height()
                         << " court 5 s after the resize";
  }
  RecordingPlatform p;
  MainFormHandlers handlers(p);
  handlers.FormCreate();
  EXPECT_FALSE(handlers.courtFits({199, 600})) << "narrower than the bar";
  EXPECT_FALSE(handlers.courtFits({800, 120})) << "lower than the puck window";
  // The least court itself is accepted: both limits are inclusive.
  EXPECT_TRUE(handlers.courtFits({200, 121}));
}

TEST(Buttons, AboutShowsTheOneLineBoxAndCloseHidesRedWhitePuckThenEnds) {
  RecordingPlatform p;
  MainFormHandlers handlers(p);
  handlers.Button2Click();
  ASSERT_EQ(p.log.size(), 1u);
  // rfind from position 0 can match only at the start, so this is a prefix test; the credit line
  // after it is left open.
  EXPECT_EQ(p.log[0].rfind("message:Quarrix Zop-Zap Moxel  ", 0), 0u) << p.log[0];
  EXPECT_EQ(p.log[0].find('\n'), std::string::npos);
  p.log.clear();
  handlers.Button1Click();
  EXPECT_EQ(p.log,
            (std::vector<std::string>{"red.close", "white.close", "puck.close", "main.close"}));
}

// The factor is judged before the court, so 100 with a 10 x 7 court, or infinity with an empty
// one, is reported as out of range and not as a small screen. 0.25 and 8 themselves pass. At
// factor 5, 204 x 120 is wide enough but one pixel too low.
TEST(Scale, TheShowIsDrawnOnlyAtFactorsThatHoldIt) {
  struct Case {
    double scale;
    QSize court;
    const char* says;  // empty: fit
  } const cases[] = {
      {1, {1024, 768}, ""},
      {2, {1920, 1080}, ""},
      {1.5, {1920, 1080}, ""},
      {0.25, {4096, 3072}, ""},
      {8, {480, 270}, ""},
      {0, {800, 400}, "the scale factor 0 is outside 0.25 to 8"},
      {-1, {1024, 768}, "the scale factor -1 is outside"},
      {std::numeric_limits<double>::quiet_NaN(), {1024, 768}, "the scale factor nan is outside"},
      {std::numeric_limits<double>::infinity(), {0, 0}, "the scale factor inf is outside"},
      {1e-300, {1024, 768}, "is outside"},
      {0.0001, {1024, 768}, "is outside"},
      {100, {10, 7}, "the scale factor 100 is outside"},
      {6,
       {170, 128},
       "the scale factor 6 leaves a screen of 170 x 128, smaller than the show's 200 x 121"},
      {5, {204, 120}, "smaller than the show's"},
  };
  for (const Case& c : cases) {
    const std::string said = unfitScale(c.scale, c.court);
    if (*c.says == '\0') {
      EXPECT_EQ(said, "") << c.scale;
    } else {
      // A refusal need only contain the expected fragment, while a fit must return nothing at all.
      EXPECT_NE(said.find(c.says), std::string::npos) << c.scale << ": " << said;
    }
  }
}

}  // namespace
}  // namespace desktop
