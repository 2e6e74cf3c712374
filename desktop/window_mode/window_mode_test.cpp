#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/startup.h"
#include "show/descriptions.h"
#include "window_mode/show_view.h"
#include "window_mode/window_mode_program.h"

namespace window_mode {
namespace {

using Kind = WindowModeProgram::Kind;

// A window program over the show's pictures, and its puts' lock (they
// come from the game timer's thread).
class WindowModePlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pictures.ok());
    program.emplace(pictures.dancer.animation, pictures.green.image.size(),
                    pictures.red.image.size(), Kind::Window);
  }
  // Plays the program at 1024 x 768 until `enough` (asked with `lock`
  // held) or for 10 s, then stops its ticks; whether enough came.
  bool playUntil(const std::function<bool()>& enough) {
    program->start(QSize(1024, 768));
    const auto done = [&] {
      const std::lock_guard<std::mutex> held(lock);
      return enough();
    };
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    program->stopTicking();
    return done();
  }

  desktop::Pictures pictures;
  std::mutex lock;
  std::optional<WindowModeProgram> program;  // after what it uses
};

TEST(WindowMode, AScreensaverSmallerThanTheLeastCourtIsScaledDownWhole) {
  const struct Case {
    Kind kind;
    QSize window;
    double scale;
  } cases[] = {
      {Kind::Window, {400, 300}, 1},        {Kind::Window, {3840, 2160}, 1},
      {Kind::Screensaver, {512, 384}, 0.5}, {Kind::Screensaver, {256, 384}, 0.25},
      {Kind::Screensaver, {1920, 1080}, 1}, {Kind::Screensaver, {1024, 768}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(WindowModeProgram::scaleFor(c.kind, c.window), c.scale)
        << c.window.width() << "x" << c.window.height();
  }
}

// A click is a press and a release on the same button of the bar, with the
// left button; the bar must be up.
TEST(WindowMode, TheBarsButtonsTakeClicksAsPushButtonsDo) {
  int about = 0, close = 0;
  ShowView view(
      {.about = [&] { ++about; }, .close = [&] { ++close; }, .closeAsked = {}, .resized = {}},
      true);
  view.resize(1024, 768);
  recorder::ShowScene scene;
  scene.bar = show::barBounds(1024);
  const QPoint client = recorder::framedClient(scene.bar).topLeft();
  const QPoint onAbout = show::kAboutButton.translated(client).center();
  const QPoint onClose = show::kCloseButton.translated(client).center();
  const auto click = [&view](QPoint press, QPoint release, Qt::MouseButton button) {
    QMouseEvent down(QEvent::MouseButtonPress, press, view.mapToGlobal(press), button, button,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, release, view.mapToGlobal(release), button,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &up);
  };
  const QImage box;
  view.showScene(scene, box, QRegion());
  click(onAbout, onAbout, Qt::LeftButton);
  EXPECT_EQ(about, 0) << "clicked before the bar";
  scene.barUp = true;
  view.showScene(scene, box, QRegion());
  click(onAbout, onAbout, Qt::LeftButton);
  click(onClose, onClose, Qt::LeftButton);
  EXPECT_EQ(about, 1);
  EXPECT_EQ(close, 1);
  click(onAbout, onClose, Qt::LeftButton);
  click(onClose, onClose, Qt::RightButton);
  click(scene.bar.topLeft() + QPoint(5, 5), scene.bar.topLeft() + QPoint(5, 5), Qt::LeftButton);
  EXPECT_EQ(about, 1) << "a press on one and a release on another";
  EXPECT_EQ(close, 1) << "the right button, or the title bar";
}

// Once the bar is up, a tick draws again where the sprites were and are,
// not the whole window: painted by Qt, or drawn by the program and put to
// the window system (where the put pictures are checked too: the first
// whole, black, then the backdrop around the sprites).
TEST(WindowMode, ATickDrawsOnlyWhereTheSpritesWereAndAre) {
  desktop::Pictures pictures;
  ASSERT_TRUE(pictures.ok());
  for (const bool put : {false, true}) {
    WindowModeProgram program(pictures.dancer.animation, pictures.green.image.size(),
                              pictures.red.image.size(), Kind::Window);
    std::mutex lock;  // the puts come from the game timer's thread
    struct Drawn : QObject {
      std::vector<QRegion> regions;
      QRgb firstCorner = 0, lastCorner = 0;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
          regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
      }
    } drawn;
    if (put) {
      program.drawWith(
          [&](const QImage& picture, const QRegion& region, const WindowModeProgram::Parts&) {
            const std::lock_guard<std::mutex> held(lock);
            if (drawn.regions.empty()) drawn.firstCorner = picture.pixel(1, 1);
            drawn.lastCorner = picture.pixel(1, 1);
            drawn.regions.push_back(region);
          });
    } else {
      program.view().installEventFilter(&drawn);
    }
    program.start(QSize(1024, 768));
    // The first draws are of the whole window (the black start, the bar
    // coming); then, for five in a row, the moving sprites alone: looked
    // for for up to 5 s.
    const auto area = [](const QRegion& region) {
      std::size_t pixels = 0;
      for (const QRect& r : region) pixels += std::size_t(r.width()) * r.height();
      return pixels;
    };
    const std::size_t whole = 1024 * 768;
    const auto smallInARow = [&] {
      const std::lock_guard<std::mutex> held(lock);
      const auto& r = drawn.regions;
      return r.size() >= 6 && std::all_of(r.end() - 5, r.end(), [&](const QRegion& p) {
               return area(p) > 0 && area(p) < whole / 8;
             });
    };
    QElapsedTimer clock;
    clock.start();
    while (!smallInARow() && clock.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    program.stopTicking();
    const bool small = smallInARow();
    const std::lock_guard<std::mutex> held(lock);
    ASSERT_FALSE(drawn.regions.empty()) << "put " << put;
    EXPECT_EQ(drawn.regions.front().boundingRect(), QRect(0, 0, 1024, 768)) << "put " << put;
    EXPECT_TRUE(small) << "put " << put << ": " << drawn.regions.size() << " draws, the last of "
                       << area(drawn.regions.back()) << " pixels";
    if (put) {
      EXPECT_EQ(drawn.firstCorner, qRgb(0, 0, 0)) << "the black start";
      EXPECT_NE(drawn.lastCorner, qRgb(0, 0, 0)) << "the backdrop once the bar is up";
    }
  }
}

// What the ticks drew, a part at a time, is the picture drawn whole.
TEST_F(WindowModePlay, WhatTheTicksDrewIsTheShowDrawnWhole) {
  QImage last;
  int puts = 0;
  program->drawWith([&](const QImage& picture, const QRegion&, const WindowModeProgram::Parts&) {
    const std::lock_guard<std::mutex> held(lock);
    last = picture.copy();
    ++puts;
  });
  ASSERT_TRUE(playUntil([&] { return puts >= 40; })) << puts << " puts";
  QImage byParts;
  {
    const std::lock_guard<std::mutex> held(lock);
    byParts = last;
  }
  program->drawAgain(QRegion());
  const std::lock_guard<std::mutex> held(lock);
  EXPECT_EQ(byParts, last);
}

// Where the window system takes the parts (the kept pictures from their
// own, the plain part filled), what the ticks' puts showed is the show
// drawn whole, as an exposure of the whole window then puts it from the
// program's picture, drawn only as far as it was needed till then.
TEST_F(WindowModePlay, WhatAWindowSystemThatTakesThePartsShowedIsTheShowDrawnWhole) {
  QImage screen(1024, 768, QImage::Format_RGB32), exposed;
  screen.fill(Qt::magenta);
  int puts = 0;
  program->drawWith(
      [&](const QImage& picture, const QRegion& region, const WindowModeProgram::Parts& parts) {
        const std::lock_guard<std::mutex> held(lock);
        if (parts.kept.empty() && region == QRegion(picture.rect())) exposed = picture.copy();
        QPainter painter(&screen);
        QRegion rest = region;
        for (const QRect& r : parts.plain) painter.fillRect(r, QColor::fromRgb(parts.plainColour));
        rest -= parts.plain;
        for (const WindowModeProgram::Kept& k : parts.kept) {
          for (const QRect& r : k.shows)
            painter.drawImage(r.topLeft(), *k.picture, r.translated(-k.at));
          rest -= k.shows;
        }
        for (const QRect& r : rest) painter.drawImage(r.topLeft(), picture, r);
        ++puts;
      },
      true);
  ASSERT_TRUE(playUntil([&] { return puts >= 40; })) << puts << " puts";
  QImage byParts;
  {
    const std::lock_guard<std::mutex> held(lock);
    byParts = screen.copy();
  }
  QPaintEvent whole(QRegion(0, 0, 1024, 768));
  QCoreApplication::sendEvent(&program->view(), &whole);
  const std::lock_guard<std::mutex> held(lock);
  ASSERT_FALSE(exposed.isNull()) << "the exposure put nothing";
  EXPECT_EQ(byParts, exposed);
}

// Each follower shows where it lies but under those over it: the bar, up
// and shown, over the puck, the puck over the white paddle, both over the
// red; a closed one nowhere, and nothing over another; the backdrop where
// none of them lies.
TEST(WindowMode, TheFollowersShowButUnderThoseOverThem) {
  recorder::ShowScene scene;
  scene.bar = QRect(150, 10, 200, 70);
  scene.puck = QRect(100, 50, 125, 121);
  scene.white = QRect(200, 150, 30, 100);
  scene.red = QRect(210, 200, 30, 100);
  const QRegion everywhere(0, 0, 1024, 768);
  const QRegion puck(scene.puck), white(scene.white), red(scene.red), bar(scene.bar);
  const struct Case {
    const char* what;
    bool barUp, showBar, puckShown, whiteShown;
    QRegion region;
    FollowersShown shown;
  } cases[] = {
      // clang-format off
      {"all", true, true, true, true, everywhere,
       {puck - bar, white - puck, red - white - puck, everywhere - bar - puck - white - red}},
      {"a part", true, true, true, true, QRect(0, 0, 160, 768),
       {QRegion(QRect(100, 80, 60, 91)) + QRect(100, 50, 50, 30), {}, {},
        QRegion(0, 0, 160, 768) - bar - puck}},
      {"the black main window", false, true, true, true, everywhere,
       {puck, white - puck, red - white - puck, everywhere - puck - white - red}},
      {"a screensaver's", true, false, true, true, everywhere,
       {puck, white - puck, red - white - puck, everywhere - puck - white - red}},
      {"the puck closed", true, true, false, true, everywhere,
       {{}, white, red - white, everywhere - bar - white - red}},
      {"the white paddle closed", true, true, true, false, everywhere,
       {puck - bar, {}, red - puck, everywhere - bar - puck - red}},
      // clang-format on
  };
  for (const Case& c : cases) {
    scene.barUp = c.barUp;
    scene.showBar = c.showBar;
    scene.puckShown = c.puckShown;
    scene.whiteShown = c.whiteShown;
    const FollowersShown got = followersShown(scene, c.region);
    EXPECT_EQ(got.puck, c.shown.puck) << c.what;
    EXPECT_EQ(got.white, c.shown.white) << c.what;
    EXPECT_EQ(got.red, c.shown.red) << c.what;
    EXPECT_EQ(got.backdrop, c.shown.backdrop) << c.what;
  }
}

// Where a put says a kept picture shows (the puck's, a paddle's), the
// put's picture has its pixels, within the put's region; and a name once
// seen with a picture always comes with the same one. Where it says the
// picture is of one colour, it is, apart from the kept ones.
TEST_F(WindowModePlay, AKeptPictureShowsAsThePutsPictureDoes) {
  std::map<std::pair<std::uint64_t, qint64>, QImage> byName;  // name, width << 32 | height
  std::vector<std::string> faults;
  int kept = 0, plain = 0;
  program->drawWith(
      [&](const QImage& picture, const QRegion& region, const WindowModeProgram::Parts& parts) {
        const std::lock_guard<std::mutex> held(lock);
        if (!(parts.plain - region).isEmpty())
          faults.push_back("the plain part outside the region");
        for (const QRect& r : parts.plain) {
          for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
              if (picture.pixel(x, y) != parts.plainColour) {
                faults.push_back("another colour in the plain part at " + std::to_string(x) + "," +
                                 std::to_string(y));
                y = r.bottom(), x = r.right();  // one fault a rectangle
              }
            }
          }
        }
        plain += !parts.plain.isEmpty();
        for (const WindowModeProgram::Kept& part : parts.kept) {
          if (part.shows.isEmpty()) continue;
          if (part.shows.intersects(parts.plain)) faults.push_back("kept and plain at once");
          ++kept;
          if (!(part.shows - region).isEmpty()) faults.push_back("outside the region");
          for (const QRect& r : part.shows) {
            if (picture.copy(r) != part.picture->copy(r.translated(-part.at)))
              faults.push_back("other pixels at " + std::to_string(r.x()) + "," +
                               std::to_string(r.y()));
          }
          const QSize size = part.picture->size();
          const auto key = std::pair{part.name, (qint64{size.width()} << 32) | size.height()};
          const auto [seen, first] = byName.try_emplace(key, part.picture->copy());
          if (!first && seen->second != *part.picture)
            faults.push_back("a name with another picture");
        }
      });
  playUntil([&] { return kept >= 60; });
  const std::lock_guard<std::mutex> held(lock);
  EXPECT_GE(kept, 60);
  EXPECT_GE(byName.size(), 4U) << "the dancer's frames and the paddles";
  EXPECT_GE(plain, 20) << "puts with a plain part";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
}

}  // namespace
}  // namespace window_mode
