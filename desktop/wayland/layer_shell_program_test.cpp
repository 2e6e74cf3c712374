#include "wayland/layer_shell_program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <set>
#include <string>
#include <vector>

#include "show/assets.h"
#include "show/timeline.h"
#include "wayland/fake_compositor.h"

namespace wayland {
namespace {

// Runs Qt's events until `done` holds or the program ends, for up to
// `ms`; what ended the loop: "done", the program's exit status as
// "exit N", or "timed out".
template <typename Done>
std::string runUntil(Done done, int ms = 10000) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) loop.exit(-1000);
  });
  check.start(5);
  QTimer::singleShot(ms, &loop, [&loop] { loop.exit(-2000); });
  const int status = loop.exec();
  if (status == -1000) return "done";
  if (status == -2000) return "timed out";
  return "exit " + std::to_string(status);
}

// The pictures a surface has shown, told apart by their pixels, and the
// places it was committed at.
std::size_t picturesShown(const FakeCompositor::Surface& surface) {
  std::vector<QImage> seen;
  for (const FakeCompositor::Commit& c : surface.commits) {
    if (c.pixels.isNull()) continue;
    if (std::find(seen.begin(), seen.end(), c.pixels) == seen.end()) seen.push_back(c.pixels);
  }
  return seen.size();
}
std::size_t placesShown(const FakeCompositor::Surface& surface) {
  std::set<std::pair<int, int>> places;
  for (const FakeCompositor::Commit& c : surface.commits)
    places.insert({c.layer.left, c.layer.top});
  return places.size();
}

// The native show over a compositor in this process, as the user sees it:
// the start window over the whole output, then the bar, the followers
// moving and the dancer dancing; and its end when the compositor goes.
TEST(WaylandProgram, ShowsTheBarAndTheDancerAndEndsWhenTheCompositorGoes) {
  FakeCompositor compositor({1024, 768}, 1);
  compositor.setAutoRelease(true);
  std::string why;
  std::unique_ptr<CompositorConnection> wayland =
      CompositorConnection::openOn(compositor.takeClientFd(), &why);
  ASSERT_NE(wayland, nullptr) << why;
  const gif::GifResult dancer = show::loadDancer();
  ASSERT_TRUE(dancer.error.empty()) << dancer.error;
  LayerShellProgram program(std::move(wayland), dancer.animation, {30, 100}, {30, 100});
  ASSERT_TRUE(program.start());

  enum { kMain, kRed, kWhite, kPuck };
  const auto surfaces = [&compositor] { return compositor.surfaces(); };
  ASSERT_EQ(surfaces().size(), 4u);
  const FakeCompositor::Commit start = surfaces()[kMain].commits.back();
  EXPECT_EQ(start.pixels.size(), QSize(1024, 768)) << "the start window over the whole output";
  // The bar, the puck moving at every tick and the dancer in it.
  const QSize bar = show::barBounds(1024).size();
  EXPECT_EQ(runUntil([&] {
              const auto s = surfaces();
              return s[kMain].commits.back().pixels.size().width() == bar.width() &&
                     picturesShown(s[kPuck]) >= 4 && placesShown(s[kPuck]) >= 10;
            }),
            "done")
      << "the main window's last picture " << surfaces()[kMain].commits.back().pixels.width()
      << " wide, the puck's pictures " << picturesShown(surfaces()[kPuck]) << ", its places "
      << placesShown(surfaces()[kPuck]);

  compositor.hangUp();
  EXPECT_EQ(runUntil([] { return false; }), "exit 1")
      << "the program went on without its compositor";
}

}  // namespace
}  // namespace wayland
