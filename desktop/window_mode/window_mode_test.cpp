#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <algorithm>
#include <vector>

#include "desktop/startup.h"
#include "show/descriptions.h"
#include "window_mode/show_view.h"
#include "window_mode/window_mode_program.h"

namespace window_mode {
namespace {

using Kind = WindowModeProgram::Kind;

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
// not the whole window.
TEST(WindowMode, ATickDrawsOnlyWhereTheSpritesWereAndAre) {
  desktop::Pictures pictures;
  ASSERT_TRUE(pictures.ok());
  WindowModeProgram program(pictures.dancer.animation, pictures.green.image.size(),
                            pictures.red.image.size(), Kind::Window);
  struct Painted : QObject {
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint)
        regions.push_back(static_cast<QPaintEvent*>(event)->region());
      return false;
    }
  } painted;
  program.view().installEventFilter(&painted);
  program.start(QSize(1024, 768));
  // The first paints are of the whole window (the black start, the bar
  // coming); then, for five paints in a row, the moving sprites alone:
  // looked for for up to 5 s.
  const auto area = [](const QRegion& region) {
    std::size_t pixels = 0;
    for (const QRect& r : region) pixels += std::size_t(r.width()) * r.height();
    return pixels;
  };
  const std::size_t whole = 1024 * 768;
  const auto smallInARow = [&] {
    const auto& r = painted.regions;
    return r.size() >= 6 && std::all_of(r.end() - 5, r.end(), [&](const QRegion& p) {
             return area(p) > 0 && area(p) < whole / 8;
           });
  };
  QElapsedTimer clock;
  clock.start();
  while (!smallInARow() && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  program.stopTicking();
  ASSERT_FALSE(painted.regions.empty());
  EXPECT_EQ(painted.regions.front().boundingRect(), QRect(0, 0, 1024, 768));
  EXPECT_TRUE(smallInARow()) << painted.regions.size() << " paints, the last of "
                             << area(painted.regions.back()) << " pixels";
}

}  // namespace
}  // namespace window_mode
