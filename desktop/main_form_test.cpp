/*
 * Drives the form handlers against a fake platform that writes its calls as strings into one log,
 * so that whole sequences of calls are compared and not only end states. Each case builds a fresh
 * fake, calls the handlers by hand in place of timers and clicks, and reads the log, a window's
 * bounds or the rally. The timer tests run FormCreate first and then clear the log, so that only
 * the tick's own calls remain.
 */
#include "desktop/main_form.h"

#include <gtest/gtest.h>

#include <vector>

namespace desktop {
namespace {

// Records every platform call in one log, in order.
class RecordingPlatform final : public Platform {
 public:
  // Logs through a reference to its owner, so calls on different windows keep their order among
  // each other.
  class Window final : public WindowOps {
   public:
    Window(RecordingPlatform& p, std::string name, Outer start)
        : p_(p), name_(std::move(name)), outer_(start) {}
    Outer outer() const override { return outer_; }
    void setOuter(const Outer& bounds, Bound changed) override {
      outer_ = bounds;
      // Indexed by the enumerator's value, so the names must stand in Bound's order: Bound::Width
      // is 2 and picks "Width".
      static const char* kNames[] = {"Left", "Top", "Width", "Height"};
      const int v = changed == Bound::Left    ? bounds.left
                    : changed == Bound::Top   ? bounds.top
                    : changed == Bound::Width ? bounds.width
                                              : bounds.height;
      p_.log.push_back(name_ + "." + kNames[static_cast<int>(changed)] + "=" + std::to_string(v));
    }
    // None of these four values is one the bar takes, so each setter after a restore sees a
    // change; an equal value would be skipped and its entry missing.
    void restore() override {
      outer_ = {50, 50, 224, 162};  // where the platform puts a restored window
      p_.log.push_back(name_ + ".restore");
    }
    void close() override { p_.log.push_back(name_ + ".close"); }

   private:
    RecordingPlatform& p_;
    std::string name_;
    Outer outer_;
  };

  QImage CaptureWindowToBitmap() override {
    log.push_back("capture");
    return capture;
  }
  std::uint64_t timeOfDaySeed() override {
    log.push_back("seed");
    return 1;
  }
  WindowOps& MainForm() override { return main; }
  WindowOps& Formvanster() override { return red; }
  WindowOps& Formhoger() override { return white; }
  WindowOps& Formpuck() override { return puck; }
  void disableTimer1() override { log.push_back("Timer1.disable"); }
  void ShowMessage(const std::string& text) override { log.push_back("message:" + text); }

  std::vector<std::string> log;
  QImage capture{1024, 768, QImage::Format_RGB32};
  Window main{*this, "MainForm", {0, 0, 1024, 768}};
  // The sizes differ from those a tick sets, here 118 to 30 and 186 to 100, so the first tick logs
  // them too.
  Window red{*this, "Formvanster", {263, 214, 118, 186}};
  Window white{*this, "Formhoger", {200, 120, 118, 186}};
  Window puck{*this, "Formpuck", {200, 177, 129, 135}};
};

TEST(FormCreate, CapturesThenSeedsThenServesOnTheDescriptionCourtThenFitsIt) {
  struct Case {
    QSize capture;
    QSize court;
  };
  // A capture without both sides positive leaves background1 at 800 x 400.
  for (const Case c : {Case{{1920, 1080}, {1920, 1080}}, Case{{1366, 768}, {1366, 768}},
                       Case{{0, 0}, {800, 400}}}) {
    RecordingPlatform p;
    p.capture = c.capture.isEmpty() ? QImage() : QImage(c.capture, QImage::Format_RGB32);
    MainFormHandlers handlers(p);
    handlers.FormCreate();
    EXPECT_EQ(p.log, (std::vector<std::string>{"capture", "seed"}));
    EXPECT_EQ(handlers.background1(), c.court);
    const rally::Rally& r = handlers.rally();
    EXPECT_EQ(r.PanelBana.Width, c.court.width());
    EXPECT_EQ(r.PanelBana.Height, c.court.height());
    // The same two numbers hold for all three courts, even the 800 wide one, which 1004 lies
    // outside: the serve comes before the fit.
    EXPECT_EQ(r.SpRed.Left, 1004);  // served as on 1024 x 768
    EXPECT_EQ(r.SpGreen.Top, 354);
  }
}

TEST(TimerSpelTimer, SetsTheTwelveBoundsInOrderAndSkipsUnchangedOnes) {
  RecordingPlatform p;
  MainFormHandlers handlers(p);
  handlers.FormCreate();
  p.log.clear();
  handlers.TimerSpelTimer();
  const rally::Rally& r = handlers.rally();
  auto set = [](const char* w, const char* b, int v) {
    return std::string(w) + "." + b + "=" + std::to_string(v);
  };
  // Compared in order: Height comes before Width here, unlike in the bar's moves.
  EXPECT_EQ(p.log, (std::vector<std::string>{
                       set("Formvanster", "Left", r.SpRed.Left),
                       set("Formvanster", "Top", r.SpRed.Top),
                       set("Formvanster", "Height", 100),
                       set("Formvanster", "Width", 30),
                       set("Formhoger", "Left", r.SpGreen.Left),
                       set("Formhoger", "Top", r.SpGreen.Top),
                       set("Formhoger", "Height", 100),
                       set("Formhoger", "Width", 30),
                       set("Formpuck", "Left", r.Puck.Left),
                       set("Formpuck", "Top", r.Puck.Top),
                       set("Formpuck", "Height", 121),
                       set("Formpuck", "Width", 125),
                   }));
  // Outer lists width before height, hence 30 before 100.
  EXPECT_EQ(p.red.outer(), (Outer{r.SpRed.Left, r.SpRed.Top, 30, 100}));

  // Later ticks change only the places of windows whose sprites moved.
  for (int tick = 0; tick < 200; ++tick) {
    // Held by value, so it keeps the places from before the tick.
    const rally::Rally before = handlers.rally();
    p.log.clear();
    handlers.TimerSpelTimer();
    const rally::Rally& after = handlers.rally();
    std::vector<std::string> expected;
    // Mirrors the skip in WindowBounds: a puck going from 200 to 195 gives one entry,
    // "Formpuck.Left=195". Sizes are left out because they keep their first-tick values.
    auto expect = [&](const char* w, int was, int now, const char* b) {
      if (was != now) expected.push_back(set(w, b, now));
    };
    expect("Formvanster", before.SpRed.Left, after.SpRed.Left, "Left");
    expect("Formvanster", before.SpRed.Top, after.SpRed.Top, "Top");
    expect("Formhoger", before.SpGreen.Left, after.SpGreen.Left, "Left");
    expect("Formhoger", before.SpGreen.Top, after.SpGreen.Top, "Top");
    expect("Formpuck", before.Puck.Left, after.Puck.Left, "Left");
    expect("Formpuck", before.Puck.Top, after.Puck.Top, "Top");
    ASSERT_EQ(p.log, expected) << "tick " << tick;
  }
}

TEST(Timer1Timer, RestoresThenMakesTheBarInFourMovesThenStops) {
  struct Case {
    QSize desktop;
    int left;
  };
  // The bar is 200 wide and centred: (1024 - 200) / 2 = 412, (1366 - 200) / 2 = 583, (1920 - 200)
  // / 2 = 860. The empty capture leaves a court 800 wide, which gives 300.
  for (const Case c : {Case{{1024, 768}, 412}, Case{{1366, 768}, 583}, Case{{1920, 1080}, 860},
                       Case{{0, 0}, 300}}) {
    RecordingPlatform p;
    p.capture = c.desktop.isEmpty() ? QImage() : QImage(c.desktop, QImage::Format_RGB32);
    MainFormHandlers handlers(p);
    handlers.FormCreate();
    p.log.clear();
    handlers.Timer1Timer();
    EXPECT_EQ(p.log,
              (std::vector<std::string>{
                  "MainForm.restore", "MainForm.Left=" + std::to_string(c.left), "MainForm.Top=10",
                  "MainForm.Width=200", "MainForm.Height=60", "Timer1.disable"}));
  }
}

TEST(Buttons, AboutShowsTheOneLineBoxAndCloseHidesRedWhitePuckThenEnds) {
  RecordingPlatform p;
  MainFormHandlers handlers(p);
  handlers.Button2Click();
  // Fatal, since the next lines read log[0].
  ASSERT_EQ(p.log.size(), 1u);
  // With a start position of 0, rfind can match only there, so this tests a prefix.
  EXPECT_EQ(p.log[0].rfind("message:Quarrix Zop-Zap Moxel  ", 0), 0u) << p.log[0];
  EXPECT_EQ(p.log[0].find('\n'), std::string::npos);
  p.log.clear();
  handlers.Button1Click();
  // The main window goes last because closing it ends the program.
  EXPECT_EQ(p.log, (std::vector<std::string>{"Formvanster.close", "Formhoger.close",
                                             "Formpuck.close", "MainForm.close"}));
}

}  // namespace
}  // namespace desktop
