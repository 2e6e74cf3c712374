#include "x11/window.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QWidget>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "x11/fake_connection.h"
#include "x11/structure_events.h"
#include "x11/window_states.h"

namespace x11 {
namespace {

using Kind = FakeConnection::Request::Kind;
using desktop::Bound;
using desktop::Outer;

constexpr xcb_window_t kWindow = 0x400001;

// One of the program's windows over the fake X server, with the
// user-interface thread's work and its timers run by the test on a clock
// of its own: advance() fires what is due, in order.
class WindowRig {
 public:
  explicit WindowRig(const char* name, double scale = 1, QPoint origin = {},
                     std::optional<PlacedCorner>* followersCorner = nullptr)
      : path_(scratchPath()),
        trace_(clock_, path_.c_str(), nullptr, [] {}),
        ui_([this](desktop::UiWork::Work work) { runLocked(work); },
            [this](int ms, QObject*, desktop::UiWork::Work fire) {
              timers_.insert({now_ + ms, std::move(fire)});
            }),
        window(name, widget_, kWindow, {x, origin, scale, trace_, ui_, followersCorner}) {
    clock_.start();
  }
  ~WindowRig() { unlink(path_.c_str()); }

  // The work handed to the user-interface thread, run as the program's
  // lock is given up.
  void runUi() {
    for (auto work = ui_.take(); !work.empty(); work = ui_.take()) {
      for (const auto& w : work) w();
    }
  }
  // `ms` on: every timer due by then fires, in the order they fall due.
  void advance(int ms) {
    runUi();
    const int until = now_ + ms;
    while (!timers_.empty() && timers_.begin()->first <= until) {
      const auto next = timers_.begin();
      now_ = next->first;
      const auto fire = std::move(next->second);
      timers_.erase(next);
      fire();
    }
    now_ = until;
  }
  // The trace's lines, the time (the last word) left out.
  std::vector<std::string> traced() const {
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("sides ", 0) == 0) continue;  // the frame's record, not the tests'
      lines.push_back(line.substr(0, line.rfind(' ')));
    }
    return lines;
  }
  // The last of them, empty where there is none.
  std::string lastTraced() const {
    const std::vector<std::string> lines = traced();
    return lines.empty() ? std::string() : lines.back();
  }
  // A follower as the program shows one: refusing the focus, staying
  // around, quiet between ticks, mapped by the window manager, its first
  // bounds committed.
  void showFollower(Outer at) {
    x.eventMasks[kWindow] = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
    window.refuseFocus();
    window.refuseCloseAndMinimize();
    window.muteMovesOnceSettled();
    window.show(show::kRightPaddleWindow, true);
    runUi();
    x.mappedWindows[kWindow] = true;
    x.setIcccmState(kWindow, IcccmState::Normal);
    window.mapChanged(true);
    setAll(at);
    window.commit();
    advance(0);
  }
  void setAll(Outer at) {
    for (const Bound b : {Bound::Left, Bound::Top, Bound::Width, Bound::Height}) {
      window.setOuter(at, b);
    }
  }
  // The requests of `kind` among those since the last look.
  std::vector<FakeConnection::Request> sent(Kind kind) {
    std::vector<FakeConnection::Request> of;
    for (auto& r : x.takeRequests()) {
      if (r.kind == kind) of.push_back(r);
    }
    return of;
  }

  FakeConnection x;

 private:
  static std::string scratchPath() {
    char name[] = "/tmp/zopzap-window-trace-XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    return name;
  }
  void runLocked(const desktop::UiWork::Work& work) {
    work();
    runUi();
  }

  std::string path_;
  QElapsedTimer clock_;
  desktop::Trace trace_;
  std::multimap<int, desktop::UiWork::Work> timers_;
  int now_ = 0;
  desktop::UiWork ui_;
  QWidget widget_;

 public:
  Window window;
};

// A commit sends one ConfigureWindow of what changed since the last one:
// the place alone, the size alone (with the fixed-size hints before it),
// both, or nothing at all; in X pixels at the screen's scale, from its
// origin.
TEST(WindowCommit, SendsThePlaceAndTheSizeAsTheyChanged) {
  const Outer first{100, 50, 30, 100};
  const struct Case {
    const char* what;
    std::vector<Bound> changed;
    Outer to;
    double scale;
    std::uint16_t mask;
    std::vector<std::uint32_t> values;
    bool hints;
  } cases[] = {
      {"the place alone",
       {Bound::Left, Bound::Top},
       {120, 60, 30, 100},
       1,
       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
       {120, 60},
       false},
      {"the left alone",
       {Bound::Left},
       {121, 50, 30, 100},
       1,
       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
       {121, 50},
       false},
      {"the size alone",
       {Bound::Width, Bound::Height},
       {100, 50, 40, 90},
       1,
       XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
       {40, 90},
       true},
      {"the height alone",
       {Bound::Height},
       {100, 50, 30, 80},
       1,
       XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
       {30, 80},
       true},
      {"both",
       {Bound::Top, Bound::Width},
       {100, 51, 31, 100},
       1,
       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
           XCB_CONFIG_WINDOW_HEIGHT,
       {100, 51, 31, 100},
       true},
      {"at scale 1.5, from the origin 1920, 0",
       {Bound::Left, Bound::Width},
       {101, 50, 31, 100},
       1.5,
       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
           XCB_CONFIG_WINDOW_HEIGHT,
       {1920 + 152, 75, 47, 150},
       true},
      {"nothing", {}, first, 1, 0, {}, false},
  };
  for (const Case& c : cases) {
    WindowRig rig("rightPaddleWindow", c.scale, c.scale == 1 ? QPoint() : QPoint(1920, 0));
    rig.setAll(first);
    rig.window.commit();
    rig.advance(0);
    rig.x.takeRequests();
    for (const Bound b : c.changed) rig.window.setOuter(c.to, b);
    rig.window.commit();
    const auto sent = rig.x.takeRequests();
    std::vector<Kind> kinds;
    for (const auto& r : sent) kinds.push_back(r.kind);
    if (c.mask == 0) {
      EXPECT_TRUE(sent.empty()) << c.what;
      continue;
    }
    const std::vector<Kind> expected =
        c.hints ? std::vector<Kind>{Kind::ChangeProperty, Kind::Configure}
                : std::vector<Kind>{Kind::Configure};
    ASSERT_EQ(kinds, expected) << c.what;
    if (c.hints) {
      EXPECT_EQ(sent[0].atom, xcb_atom_t{XCB_ATOM_WM_NORMAL_HINTS}) << c.what;
      // Minimum and maximum: the client size sent.
      EXPECT_EQ(sent[0].values[5], c.values[c.values.size() - 2]) << c.what;
      EXPECT_EQ(sent[0].values[8], c.values.back()) << c.what;
    }
    EXPECT_EQ(sent.back().mask, c.mask) << c.what;
    EXPECT_EQ(sent.back().values, c.values) << c.what;
  }
}

// A window manager that gives the window an X border of its own and does
// not reparent it (cwm) tells where it put the window by the border's
// corner: a window where asked learns no shift from it.
TEST(WindowPlace, ATellingOfABorderedWindowWhereAskedLearnsNoShift) {
  WindowRig rig("leftPaddleWindow");
  FakeConnection& x = rig.x;
  // Its border, 1 wide, the frame the tree shows.
  Frame border{100, 50, 32, 102, 1, 1, 1, 1, 1};
  x.frames[kWindow] = border;
  rig.showFollower({100, 50, 30, 100});
  rig.window.frameChanged(true);
  rig.advance(0);
  rig.window.setOuter({120, 60, 30, 100}, desktop::Bound::Left);
  rig.window.commit();
  WindowEvent told;
  told.kind = WindowEvent::Kind::Configured;
  told.window = kWindow;
  told.place = {120, 60};  // the border's corner, where asked
  told.size = {28, 98};
  told.border = 1;
  told.fromWindowManager = true;
  rig.window.configureKeptSize(told);
  rig.advance(0);
  for (const std::string& line : rig.traced()) {
    EXPECT_FALSE(line.starts_with("shift ")) << line;
  }
}

// windowlab puts a frame's inside corner where asked and holds the frame
// wholly on the screen: the right paddle's, wider than the court's right
// side leaves it, stands at the edge at every look, which tells nothing. It
// takes the corner another follower learnt, and one that learns it tells
// the others.
TEST(WindowPlace, TheFollowersShareTheCornerTheWindowManagerPutsWhereAsked) {
  std::optional<PlacedCorner> corner;
  WindowRig held("rightPaddleWindow", 1, {}, &corner);
  held.x.frames[kWindow] = Frame{920, 298, 104, 129, 2, 2, 27, 2, 2};
  held.x.corners[kWindow] = {922, 325};  // the client area, in the held frame
  held.showFollower({1004, 300, 30, 100});
  held.window.frameChanged(true);
  held.advance(0);
  const auto placeSent = [&held] {
    const auto configures = held.sent(Kind::Configure);
    for (auto r = configures.rbegin(); r != configures.rend(); ++r) {
      if (r->mask & XCB_CONFIG_WINDOW_X) return QPoint(int(r->values[0]), int(r->values[1]));
    }
    return QPoint(-1, -1);
  };
  held.window.setOuter({1004, 310, 30, 100}, Bound::Top);
  held.window.commit();
  const QPoint before = placeSent();
  held.advance(1000);  // looks that tell nothing
  EXPECT_FALSE(held.lastTraced().starts_with("shift ")) << held.lastTraced();
  corner = PlacedCorner::Inside;
  held.advance(150);
  EXPECT_EQ(held.lastTraced(), "shift rightPaddleWindow 2 2");
  EXPECT_EQ(placeSent(), before + QPoint(2, 2));

  // One whose looks tell it: the others hear.
  corner.reset();
  WindowRig told("leftPaddleWindow", 1, {}, &corner);
  told.x.frames[kWindow] = Frame{98, 298, 104, 129, 2, 2, 27, 2, 2};
  told.showFollower({100, 300, 30, 100});
  told.window.frameChanged(true);
  told.advance(0);
  told.x.corners[kWindow] = {98 + 2, 298 + 27};  // the frame's inside corner where asked
  told.advance(150);
  EXPECT_EQ(told.lastTraced(), "shift leftPaddleWindow 2 2");
  EXPECT_EQ(corner, PlacedCorner::Inside);
}

// A follower the window manager minimizes comes back at the next commit,
// whichever way the manager marks it: _NET_WM_STATE_HIDDEN, ICCCM's
// iconic state alone (as some managers do), or both. Unmapped by the
// manager, it is mapped again; kept mapped inside a hidden frame (muffin),
// it is withdrawn and mapped again as a new window once the manager has
// let it go, or a second later.
TEST(WindowMinimized, AFollowerIsShownAgainAtTheNextCommit) {
  const struct Case {
    const char* what;
    bool hidden, iconic, keptMapped, letGo;
  } cases[] = {
      {"hidden and unmapped", true, false, false, false},
      {"iconic alone, unmapped", false, true, false, false},
      {"hidden and iconic, unmapped", true, true, false, false},
      {"iconic alone, kept mapped, let go", false, true, true, true},
      {"hidden, kept mapped, never let go", true, false, true, false},
  };
  const Outer at{100, 50, 30, 100};
  for (const Case& c : cases) {
    WindowRig rig("rightPaddleWindow");
    FakeConnection& x = rig.x;
    rig.showFollower(at);
    x.takeRequests();
    // The window manager minimizes it.
    x.setStates(kWindow, c.hidden ? std::vector<std::string>{"_NET_WM_STATE_HIDDEN"}
                                  : std::vector<std::string>{});
    if (c.iconic) x.setIcccmState(kWindow, IcccmState::Iconic);
    x.mappedWindows[kWindow] = c.keptMapped;
    rig.window.stateChanged();
    EXPECT_EQ(rig.lastTraced(), "minimized rightPaddleWindow") << c.what;
    EXPECT_TRUE(rig.sent(Kind::Map).empty()) << c.what << ": shown again before a commit";
    rig.window.commit();
    rig.advance(0);
    if (!c.keptMapped) {
      const auto maps = rig.sent(Kind::Map);
      ASSERT_EQ(maps.size(), 1u) << c.what;
      EXPECT_EQ(maps[0].window, kWindow) << c.what;
    } else {
      EXPECT_EQ(rig.lastTraced(), "remanage rightPaddleWindow") << c.what;
      EXPECT_EQ(rig.sent(Kind::Withdraw).size(), 1u) << c.what;
      if (c.letGo) {
        x.setIcccmState(kWindow, IcccmState::Withdrawn);
        rig.window.stateChanged();
      } else {
        rig.advance(999);
        EXPECT_TRUE(x.takeRequests().empty()) << c.what << ": mapped before the second was up";
        rig.advance(1);
      }
      // Mapped as a new window, with the states of its first map, on
      // every desktop, at its place and size.
      const auto sent = x.takeRequests();
      std::vector<Kind> kinds;
      for (const auto& r : sent) kinds.push_back(r.kind);
      EXPECT_NE(std::find(kinds.begin(), kinds.end(), Kind::Map), kinds.end()) << c.what;
      EXPECT_EQ(x.statesOf(kWindow),
                (std::vector<std::string>{"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                                          "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"}))
          << c.what;
      EXPECT_EQ(x.valuesOf(kWindow, x.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL),
                std::vector<std::uint32_t>{0xffffffffu})
          << c.what;
      const auto configure = std::find_if(sent.begin(), sent.end(),
                                          [](const auto& r) { return r.kind == Kind::Configure; });
      ASSERT_NE(configure, sent.end()) << c.what;
      EXPECT_EQ(configure->values, (std::vector<std::uint32_t>{100, 50, 30, 100})) << c.what;
    }
    // Shown again by the window manager.
    x.setStates(kWindow, {});
    x.setIcccmState(kWindow, IcccmState::Normal);
    x.mappedWindows[kWindow] = true;
    rig.window.stateChanged();
    EXPECT_EQ(rig.lastTraced(), "unminimized rightPaddleWindow") << c.what;
    rig.window.commit();
    rig.advance(2000);
    EXPECT_TRUE(rig.sent(Kind::Map).empty()) << c.what << ": shown again once more";
  }
}

// A window manager sets a window's states and WM_STATE in a few steps, and
// Qt and the program set the states too before the first map: all the news
// that comes before the window is looked at is answered by one look, of
// one round trip, which sees what the last of it said. At the first map,
// that look also asks again for the states the manager dropped.
TEST(WindowMinimized, NewsThatComesTogetherIsLookedAtOnce) {
  WindowRig rig("rightPaddleWindow");
  FakeConnection& x = rig.x;
  // Qt's stay-on-top state, which the window manager supports, is not
  // among those set for the map.
  x.setSupported({"_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE"});
  x.roundTrips = 0;
  rig.showFollower({100, 50, 30, 100});
  EXPECT_EQ(x.roundTrips, 3) << "the protocols, the event mask, then the look at the map";
  const auto asked = rig.sent(Kind::SendToWindowManager);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(x.atomName(asked[0].values[1]), "_NET_WM_STATE_ABOVE");

  x.setStates(kWindow, {"_NET_WM_STATE_HIDDEN"});
  x.setIcccmState(kWindow, IcccmState::Iconic);
  x.roundTrips = 0;
  for (int news = 0; news < 3; ++news) rig.window.stateNews();
  EXPECT_EQ(x.roundTrips, 0) << "looked at before the events after the news";
  rig.advance(0);
  EXPECT_EQ(x.roundTrips, 1);
  EXPECT_EQ(rig.lastTraced(), "minimized rightPaddleWindow");
  // News after the look is looked at again.
  x.setStates(kWindow, {});
  x.setIcccmState(kWindow, IcccmState::Normal);
  rig.window.stateNews();
  rig.advance(0);
  EXPECT_EQ(x.roundTrips, 2);
  EXPECT_EQ(rig.lastTraced(), "unminimized rightPaddleWindow");
}

// A window manager that keeps an iconic window hidden whatever the program
// does (cwm, which warps the pointer into it at each map): mapped once,
// withdrawn and mapped anew twice, then left minimized, with nothing more
// sent, until the manager shows it; minimized again after that, it is tried
// anew.
TEST(WindowMinimized, AFollowerKeptIconicAtEveryMapIsTriedThriceThenLeft) {
  WindowRig rig("leftPaddleWindow");
  FakeConnection& x = rig.x;
  rig.showFollower({100, 50, 30, 100});
  const auto minimize = [&] {
    x.setIcccmState(kWindow, IcccmState::Iconic);
    x.mappedWindows[kWindow] = false;
    rig.window.stateChanged();
    x.takeRequests();
  };
  minimize();
  rig.window.commit();
  rig.advance(0);
  EXPECT_EQ(rig.sent(Kind::Map).size(), 1u) << "the first try: a map";
  for (int remanage = 0; remanage < 2; ++remanage) {
    rig.advance(1000);  // still iconic, or still withdrawn, a second later
    rig.window.commit();
    rig.advance(0);
    EXPECT_EQ(rig.lastTraced(), "remanage leftPaddleWindow") << remanage;
    // Let go, listed withdrawn, and mapped anew; never managed again.
    x.setIcccmState(kWindow, IcccmState::Withdrawn);
    rig.window.stateChanged();
    EXPECT_EQ(rig.lastTraced(), "remanage leftPaddleWindow") << "taken for shown";
    const auto sent = x.takeRequests();
    EXPECT_EQ(
        std::count_if(sent.begin(), sent.end(), [](const auto& r) { return r.kind == Kind::Map; }),
        1)
        << remanage;
  }
  rig.advance(1000);
  EXPECT_EQ(rig.lastTraced(), "left-minimized leftPaddleWindow");
  for (int tick = 0; tick < 100; ++tick) {
    rig.window.setOuter({100 + tick, 50, 30, 100}, desktop::Bound::Left);
    rig.window.commit();
    rig.advance(50);
  }
  x.setStates(kWindow, {"_NET_WM_STATE_HIDDEN"});
  rig.window.stateChanged();
  rig.advance(2000);
  EXPECT_TRUE(rig.sent(Kind::Map).empty()) << "tried again before it was shown";
  EXPECT_TRUE(rig.sent(Kind::Withdraw).empty()) << "tried again before it was shown";
  // Shown by the window manager (its menu), then minimized again.
  x.setStates(kWindow, {});
  x.setIcccmState(kWindow, IcccmState::Normal);
  x.mappedWindows[kWindow] = true;
  rig.window.stateChanged();
  EXPECT_EQ(rig.lastTraced(), "unminimized leftPaddleWindow");
  minimize();
  rig.window.commit();
  rig.advance(0);
  EXPECT_EQ(rig.sent(Kind::Map).size(), 1u) << "not tried anew";
}

// There, a window told how to be made anew is, once the tries are over: the
// window retired sends nothing more, whatever it is told.
TEST(WindowMinimized, AFollowerKeptIconicIsMadeAnewWhereItCanBe) {
  WindowRig rig("leftPaddleWindow");
  FakeConnection& x = rig.x;
  int renewed = 0;
  rig.window.renewWith([&] { ++renewed; });
  rig.showFollower({100, 50, 30, 100});
  x.setIcccmState(kWindow, IcccmState::Iconic);
  x.mappedWindows[kWindow] = false;
  rig.window.stateChanged();
  // A map, then withdrawn and mapped anew twice, never shown.
  rig.window.commit();
  rig.advance(0);
  for (int remanage = 0; remanage < 2; ++remanage) {
    rig.advance(1000);
    rig.window.commit();
    rig.advance(0);
    x.setIcccmState(kWindow, IcccmState::Withdrawn);
    rig.window.stateChanged();
  }
  EXPECT_EQ(renewed, 0) << "made anew before the tries were over";
  rig.advance(1000);
  EXPECT_EQ(rig.lastTraced(), "renew leftPaddleWindow");
  EXPECT_EQ(renewed, 1);
  rig.window.retire();
  rig.runUi();
  x.takeRequests();
  rig.window.setOuter({140, 50, 30, 100}, desktop::Bound::Left);
  rig.window.commit();
  rig.window.frameChanged(true);
  rig.window.stateChanged();
  rig.advance(5000);
  EXPECT_TRUE(x.takeRequests().empty()) << "the window retired sent requests";
  EXPECT_EQ(renewed, 1);
}

// Mapped anew, a follower may still be listed iconic by a window manager
// behind on a busy machine (enlightenment): that is not taken for a new
// minimize, which would withdraw it once more, until a second after the
// map; still iconic then, it is withdrawn and mapped anew once more (a map
// was tried in vain).
TEST(WindowMinimized, AFollowerMappedAnewStillListedIconicWaitsASecond) {
  WindowRig rig("puckWindow");
  FakeConnection& x = rig.x;
  rig.showFollower({100, 50, 30, 100});
  x.setStates(kWindow, {"_NET_WM_STATE_HIDDEN"});
  x.setIcccmState(kWindow, IcccmState::Iconic);
  rig.window.stateChanged();
  rig.window.commit();
  rig.advance(0);  // kept mapped: withdrawn
  x.setIcccmState(kWindow, IcccmState::Withdrawn);
  x.mappedWindows[kWindow] = false;
  rig.window.stateChanged();  // mapped anew
  x.takeRequests();
  x.setIcccmState(kWindow, IcccmState::Iconic);
  rig.window.stateChanged();
  rig.window.commit();
  rig.advance(500);
  EXPECT_TRUE(rig.sent(Kind::Withdraw).empty());
  EXPECT_TRUE(rig.sent(Kind::Map).empty());
  rig.advance(500);  // a second after the map: still iconic
  rig.window.commit();
  rig.advance(0);
  EXPECT_EQ(rig.sent(Kind::Withdraw).size(), 1u);
}

// The bar's last look, two seconds after its placement: a bar the window
// manager keeps maximized away from its place, or that is still astray,
// is withdrawn and managed anew; one at its place and size is left alone,
// even listed maximized still (enlightenment on a busy machine).
TEST(WindowBar, TheLastLookManagesAnewABarAstray) {
  const struct Case {
    const char* what;
    bool maximized;
    Frame found;
    bool remanaged;
  } cases[] = {
      {"kept maximized (awesome)", true, {0, 0, 1024, 768}, true},
      {"astray, not maximized", false, {0, 0, 200, 40}, true},
      {"listed maximized at its place and size", true, {412, 10, 200, 40}, false},
      {"where asked", false, {412, 10, 200, 40}, false},
  };
  for (const Case& c : cases) {
    WindowRig rig("mainWindow");
    FakeConnection& x = rig.x;
    x.setSupported({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
    rig.window.showMaximized();
    rig.runUi();
    x.mappedWindows[kWindow] = true;
    rig.window.mapChanged(true);
    x.frames[kWindow] = {0, 0, 1024, 768};
    rig.window.restore();
    rig.setAll({412, 10, 200, 40});
    rig.window.commit();
    x.frames[kWindow] = c.found;
    if (c.maximized) {
      x.setStates(kWindow, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
    }
    rig.advance(1999);
    EXPECT_TRUE(rig.sent(Kind::Withdraw).empty()) << c.what << ": before the last look";
    rig.advance(1);
    EXPECT_EQ(rig.lastTraced(), c.remanaged ? "remanage mainWindow"
                                            : "looked mainWindow " + std::to_string(c.found.x) +
                                                  " 10 200 40" + (c.maximized ? " maximized" : "") +
                                                  " last")
        << c.what;
    EXPECT_EQ(rig.sent(Kind::Withdraw).size(), c.remanaged ? 1u : 0u) << c.what;
  }
}

// The structure events of a quiet window: loud until Qt has seen it
// mapped and its size is confirmed by the server's answer, quiet from then
// on, loud again for the next resize until the size awaited comes.
TEST(StructureEvents, QuietOnlyOnceMappedAndTheSizeAwaitedHasCome) {
  FakeConnection x;
  constexpr std::uint32_t kQt = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
  constexpr std::uint32_t kQuiet = XCB_EVENT_MASK_EXPOSURE;
  const auto masks = [&x] {
    std::vector<std::uint32_t> sent;
    for (const auto& r : x.takeRequests()) {
      if (r.kind == Kind::SetEventMask) sent.push_back(r.values[0]);
    }
    return sent;
  };
  x.eventMasks[kWindow] = kQt;
  StructureEvents events;
  events.follow(x, kWindow);
  EXPECT_TRUE(events.following());
  events.quietenIf(x, kWindow, true);
  EXPECT_EQ(masks(), std::vector<std::uint32_t>{}) << "quiet before Qt saw it mapped";
  events.mapChanged(true);
  events.expectSize(x, kWindow, {30, 100});
  events.quietenIf(x, kWindow, true);
  EXPECT_EQ(masks(), std::vector<std::uint32_t>{}) << "quiet before the size came";
  EXPECT_FALSE(events.awaitedSizeCame({31, 100}));
  events.quietenIf(x, kWindow, true);
  EXPECT_EQ(masks(), std::vector<std::uint32_t>{}) << "quiet at another size";
  EXPECT_TRUE(events.awaitedSizeCame({30, 100}));
  events.quietenIf(x, kWindow, false);
  EXPECT_EQ(masks(), std::vector<std::uint32_t>{}) << "quiet while not settled";
  events.quietenIf(x, kWindow, true);
  EXPECT_EQ(masks(), std::vector<std::uint32_t>{kQuiet});
  events.quietenIf(x, kWindow, true);
  EXPECT_EQ(masks(), std::vector<std::uint32_t>{}) << "told twice";
  events.expectSize(x, kWindow, {40, 100});
  EXPECT_EQ(masks(), std::vector<std::uint32_t>{kQt});
  EXPECT_TRUE(events.awaitedSizeCame({40, 100}));
  events.quietenIf(x, kWindow, true);
  EXPECT_EQ(masks(), std::vector<std::uint32_t>{kQuiet});
  // Without the structure events in Qt's mask there is nothing to quieten.
  FakeConnection other;
  other.eventMasks[kWindow] = XCB_EVENT_MASK_EXPOSURE;
  StructureEvents deaf;
  deaf.follow(other, kWindow);
  EXPECT_FALSE(deaf.following());
  deaf.mapChanged(true);
  deaf.expectSize(other, kWindow, {30, 100});
  deaf.quietenIf(other, kWindow, true);
  EXPECT_TRUE(other.takeRequests().empty());
}

// A ConfigureNotify of the size known leaves the size as it was: Qt may
// be spared a follower's.
TEST(StructureEvents, TellsASizeUnchanged) {
  StructureEvents events;
  EXPECT_FALSE(events.sizeUnchanged({30, 100}));
  EXPECT_TRUE(events.sizeUnchanged({30, 100}));
  EXPECT_FALSE(events.sizeUnchanged({30, 101}));
}

// The states set for the first map, those asked for again where the
// window manager dropped them (only those it supports, two a message),
// and what the states say now.
TEST(WindowStates, AsksAgainForTheStatesDroppedThatTheManagerSupports) {
  FakeConnection x;
  WindowStates states(x, kWindow);
  states.prepareFirstMap(true);
  EXPECT_EQ(x.statesOf(kWindow),
            (std::vector<std::string>{"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                                      "_NET_WM_STATE_SKIP_PAGER"}));
  EXPECT_EQ(x.valuesOf(kWindow, x.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL),
            std::vector<std::uint32_t>{0xffffffffu});
  x.takeRequests();
  x.setSupported({"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE",
                  "_NET_WM_STATE_SKIP_TASKBAR"});
  x.setStates(kWindow, {"_NET_WM_STATE_SKIP_TASKBAR"});
  x.roundTrips = 0;
  states.askForMissing();
  EXPECT_EQ(x.roundTrips, 1) << "the window's states and the supported ones asked together";
  const auto sent = x.takeRequests();
  ASSERT_EQ(sent.size(), 2u);
  const auto name = [&x](std::uint32_t a) { return a == XCB_ATOM_NONE ? "" : x.atomName(a); };
  EXPECT_EQ(x.atomName(sent[0].atom), "_NET_WM_STATE");
  EXPECT_EQ(sent[0].values[0], 1u);  // add
  EXPECT_EQ(name(sent[0].values[1]), "_NET_WM_STATE_STICKY");
  EXPECT_EQ(name(sent[0].values[2]), "_NET_WM_STATE_SKIP_PAGER");
  EXPECT_EQ(name(sent[1].values[1]), "_NET_WM_STATE_ABOVE");
  EXPECT_EQ(name(sent[1].values[2]), "");
  EXPECT_EQ(x.flushes, 1);
  x.setStates(kWindow, {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE",
                        "_NET_WM_STATE_SKIP_TASKBAR"});
  states.askForMissing();
  EXPECT_TRUE(x.takeRequests().empty());
  EXPECT_EQ(x.flushes, 1) << "flushed with nothing to send";

  const struct Case {
    std::vector<std::string> states, supported;
    NetWmState news;
  } cases[] = {
      {{"_NET_WM_STATE_HIDDEN"}, {}, {false, true, false}},
      {{"_NET_WM_STATE_DEMANDS_ATTENTION"}, {}, {true, false, false}},
      {{"_NET_WM_STATE_MAXIMIZED_VERT"}, {"_NET_WM_STATE_MAXIMIZED_VERT"}, {false, false, true}},
      // Qt's maximized start, left by a manager that knows no maximized state.
      {{"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}, {}, {}},
  };
  for (const Case& c : cases) {
    x.setStates(kWindow, c.states);
    x.setSupported(c.supported);
    EXPECT_EQ(states.now().net, c.news) << c.states[0];
  }
}

}  // namespace
}  // namespace x11
