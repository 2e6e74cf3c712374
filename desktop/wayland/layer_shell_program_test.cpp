#include "wayland/layer_shell_program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <set>
#include <string>
#include <vector>

#include "show/assets.h"
#include "show/timeline.h"
#include "wayland/fake_compositor.h"
#include "wayland/run_until.h"

namespace wayland {
namespace {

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

  enum { kStartContent, kMain, kRed, kWhite, kPuck };
  const auto surfaces = [&compositor] { return compositor.surfaces(); };
  ASSERT_EQ(surfaces().size(), 5u);
  // The start window over the whole output, a few black pixels stretched;
  // its buttons and credit line in a surface of their size above it.
  const FakeCompositor::Commit start = surfaces()[kMain].commits.back();
  EXPECT_LE(start.pixels.width() * start.pixels.height(), 16);
  EXPECT_EQ(start.pixels.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(start.layer.viewport, QSize(1024, 768));
  const FakeCompositor::Surface content = surfaces()[kStartContent];
  ASSERT_FALSE(content.commits.empty());
  EXPECT_EQ(content.commits.back().pixels.size(), QSize(474, 553));
  EXPECT_EQ(content.commits.back().layer.left, 0);
  EXPECT_EQ(content.commits.back().layer.top, 0);
  EXPECT_GT(content.commits.back()
                .pixels.copy(11, 4, 83, 25)
                .convertToFormat(QImage::Format_RGB32)
                .pixel(41, 2),
            qRgb(64, 64, 64))
      << "no button face where \"About\" is";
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

// The show follows its output: a new mode gives the court its size and the
// bar its new top centre; the output gone, the show is made anew on one
// that remains; with none left it waits, sending nothing, and shows itself
// on the next output that comes.
TEST(WaylandProgram, FollowsItsOutputAsItChangesGoesAndComes) {
  FakeCompositor compositor({1024, 768}, 1);
  compositor.setAutoRelease(true);
  compositor.addOutput({800, 600}, "FAKE-2");
  std::string why;
  std::unique_ptr<CompositorConnection> wayland =
      CompositorConnection::openOn(compositor.takeClientFd(), &why);
  ASSERT_NE(wayland, nullptr) << why;
  const gif::GifResult dancer = show::loadDancer();
  LayerShellProgram program(std::move(wayland), dancer.animation, {10, 60}, {10, 60});
  ASSERT_TRUE(program.start());
  // The bar of the show's newest surfaces: its output, and its last place
  // with its picture.
  struct Bar {
    std::string output;
    int left = -1, width = 0;
  };
  const auto bar = [&compositor] {
    const auto surfaces = compositor.surfaces();
    const FakeCompositor::Surface& main = surfaces[surfaces.size() - 4];
    Bar b{main.output};
    for (const FakeCompositor::Commit& c : main.commits) {
      if (!c.pixels.isNull()) b.width = c.pixels.width();
      b.left = c.layer.left;
    }
    return b;
  };
  const auto barAt = [&](const std::string& output, int left) {
    return runUntil([&] {
      const Bar b = bar();
      return b.output == output && b.left == left && b.width == 200;
    });
  };
  EXPECT_EQ(barAt("FAKE-1", 412), "done") << "the bar at start";
  // An output that comes and goes beside the show's changes nothing.
  const std::size_t atStart = compositor.surfaces().size();
  compositor.addOutput({2560, 1440}, "FAKE-X");
  compositor.removeOutput(2);
  EXPECT_EQ(runUntil([] { return false; }, 300), "timed out");
  EXPECT_EQ(compositor.surfaces().size(), atStart)
      << "surfaces made for an output beside the show's";
  EXPECT_EQ(bar().left, 412);
  compositor.setMode(0, {1280, 720});
  EXPECT_EQ(barAt("FAKE-1", 540), "done") << "after the mode change, at " << bar().left;
  compositor.removeOutput(0);
  EXPECT_EQ(barAt("FAKE-2", 300), "done")
      << "after FAKE-1 went: " << bar().output << " " << bar().left;
  const std::size_t made = compositor.surfaces().size();
  compositor.removeOutput(1);
  EXPECT_EQ(runUntil([] { return false; }, 500), "timed out") << "it ended with no output";
  EXPECT_EQ(compositor.surfaces().size(), made) << "surfaces made with no output";
  compositor.addOutput({640, 480}, "FAKE-3");
  EXPECT_EQ(barAt("FAKE-3", 220), "done")
      << "on the new output: " << bar().output << " " << bar().left;
}

}  // namespace
}  // namespace wayland
