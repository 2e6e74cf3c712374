#include "wayland/toplevel_show.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <string>
#include <vector>

#include "desktop/platform.h"
#include "show/assets.h"
#include "show/descriptions.h"
#include "wayland/fake_compositor.h"
#include "wayland/run_until.h"
#include "wayland/toplevel_surface.h"

namespace wayland {
namespace {

using window_mode::WindowModeProgram;

// What a compositor that copies only the parts damaged shows after the
// commits of the toplevel's last buffer size: each commit's damage, taken
// from its buffer, over what came before, from a picture that nothing was
// drawn on (magenta). A damage short of what changed leaves the last
// buffer unequal to it.
QImage shownAfter(const std::vector<FakeCompositor::Commit>& commits) {
  const QSize size = commits.back().pixels.size();
  QImage shown(size, QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::magenta);
  QPainter painter(&shown);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  auto first = commits.end();
  while (first != commits.begin() && (first - 1)->pixels.size() == size) --first;
  for (auto c = first; c != commits.end(); ++c) {
    painter.setClipRegion(c->damage);
    painter.drawImage(0, 0, c->pixels);
  }
  painter.end();
  return shown;
}

// The commits with a buffer, and the pictures told apart among them.
std::vector<FakeCompositor::Commit> withBuffers(const FakeCompositor::Surface& s) {
  std::vector<FakeCompositor::Commit> shown;
  std::copy_if(s.commits.begin(), s.commits.end(), std::back_inserter(shown),
               [](const FakeCompositor::Commit& c) { return !c.pixels.isNull(); });
  return shown;
}
std::size_t picturesAmong(const std::vector<FakeCompositor::Commit>& commits) {
  std::vector<QImage> seen;
  for (const FakeCompositor::Commit& c : commits) {
    if (std::find(seen.begin(), seen.end(), c.pixels) == seen.end()) seen.push_back(c.pixels);
  }
  return seen.size();
}

struct Started {
  FakeCompositor& compositor;
  gif::GifResult dancer = show::loadDancer();
  std::unique_ptr<WindowModeProgram> program;
  std::unique_ptr<ToplevelShow> shown;
  std::optional<QSize> size;

  explicit Started(FakeCompositor& c) : compositor(c) {
    std::string why;
    std::unique_ptr<CompositorConnection> wayland =
        CompositorConnection::openOn(compositor.takeClientFd(), &why);
    EXPECT_NE(wayland, nullptr) << why;
    if (wayland == nullptr) return;
    program = std::make_unique<WindowModeProgram>(dancer.animation, QSize(30, 100), QSize(30, 100),
                                                  WindowModeProgram::Kind::Window);
    shown = std::make_unique<ToplevelShow>(std::move(wayland), *program);
    size = shown->open();
    if (size) program->start(*size);
  }
  ~Started() {
    shown.reset();  // before the program it shows
  }
  FakeCompositor::Surface window() const { return compositor.surfaces().at(0); }
};

// The window as the user meets it: titled, at least the least court large,
// of a size that fits the output where the compositor leaves it to the
// program; the show plays in it, and what the compositor shows is what was
// drawn; a configure's size is answered by a picture of that size, after
// its acknowledgement, and the court follows; the close box ends the show.
TEST(WaylandToplevel, PlaysTheShowInAWindowThatFollowsItsConfigures) {
  FakeCompositor compositor({1280, 800}, 1);
  compositor.setAutoRelease(true);
  Started started(compositor);
  ASSERT_TRUE(started.size.has_value());
  EXPECT_EQ(*started.size, QSize(1024, 720)) << "not within nine tenths of the output";
  const FakeCompositor::Surface made = started.window();
  EXPECT_TRUE(made.toplevel);
  EXPECT_EQ(made.name, show::kApplicationTitle);
  EXPECT_EQ(made.appId, "zopzap");
  EXPECT_EQ(made.minSize, desktop::kLeastCourt);

  const auto playedAt = [&](QSize size) {
    return runUntil([&] {
      const std::vector<FakeCompositor::Commit> shown = withBuffers(started.window());
      if (shown.empty() || shown.back().pixels.size() != size) return false;
      auto first = std::find_if(shown.begin(), shown.end(),
                                [size](const auto& c) { return c.pixels.size() == size; });
      return picturesAmong({first, shown.end()}) >= 6;
    });
  };
  ASSERT_EQ(playedAt({1024, 720}), "done") << withBuffers(started.window()).size() << " pictures";
  std::vector<FakeCompositor::Commit> shown = withBuffers(started.window());
  EXPECT_EQ(shownAfter(shown), shown.back().pixels) << "damage short of what was drawn";
  EXPECT_EQ(started.window().acked.size(), 1u);

  compositor.configure(0, {800, 600});
  ASSERT_EQ(playedAt({800, 600}), "done");
  const FakeCompositor::Surface resized = started.window();
  ASSERT_EQ(resized.acked.size(), 2u) << "the new size not acknowledged";
  shown = withBuffers(resized);
  EXPECT_EQ(shownAfter(shown), shown.back().pixels) << "damage short of what was drawn";

  compositor.close(0);
  EXPECT_EQ(runUntil([] { return false; }), "exit 0") << "the close box did not end the show";
}

// Once a configure asks for a size, no picture of another is committed;
// the first of that size is, with the configure's acknowledgement.
TEST(WaylandToplevel, CommitsNoPictureOfAnotherSizeOnceASizeIsAsked) {
  FakeCompositor compositor({1280, 800}, 1);
  compositor.setAutoRelease(true);
  compositor.setToplevelSize({640, 480});
  std::string why;
  std::unique_ptr<CompositorConnection> wayland =
      CompositorConnection::openOn(compositor.takeClientFd(), &why);
  ASSERT_NE(wayland, nullptr) << why;
  ToplevelSurface window(*wayland, "a window", "zopzap", desktop::kLeastCourt, {});
  for (int i = 0; i < 5 && !window.configured(); ++i) ASSERT_TRUE(wayland->roundtrip());
  ASSERT_TRUE(window.configured());
  const auto put = [&](QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    window.changed(QRegion(picture.rect()));
    EXPECT_TRUE(window.send(picture, QImage(), QPoint()));
    EXPECT_TRUE(wayland->roundtrip());
    return withBuffers(compositor.surfaces().at(0));
  };
  ASSERT_EQ(put({640, 480}).size(), 1u);
  compositor.configure(0, {800, 600});
  ASSERT_TRUE(wayland->roundtrip());
  EXPECT_EQ(put({640, 480}).size(), 1u) << "a picture of the old size after the configure";
  const std::vector<FakeCompositor::Commit> shown = put({800, 600});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.back().pixels.size(), QSize(800, 600));
  EXPECT_EQ(compositor.surfaces().at(0).acked.size(), 2u);
}

// While the compositor holds every buffer nothing is committed; once it
// lets one go, the next commit brings that buffer up to date and damages
// all that changed meanwhile.
TEST(WaylandToplevel, WhatChangesWhileTheCompositorHoldsEveryBufferComesWithTheNextCommit) {
  FakeCompositor compositor({1280, 800}, 1);
  compositor.setToplevelSize({640, 480});
  Started started(compositor);
  ASSERT_EQ(started.size, QSize(640, 480));
  EXPECT_EQ(runUntil([] { return false; }, 600), "timed out");
  const std::vector<FakeCompositor::Commit> held = withBuffers(started.window());
  ASSERT_EQ(held.size(), 3u) << "not three buffers, then a wait";
  compositor.release(held[0].buffer);
  ASSERT_EQ(runUntil([&] { return withBuffers(started.window()).size() == 4; }), "done");
  const std::vector<FakeCompositor::Commit> shown = withBuffers(started.window());
  EXPECT_EQ(shown.back().buffer, held[0].buffer);
  EXPECT_EQ(shownAfter(shown), shown.back().pixels) << "damage short of what was drawn";
  // Whole: the show moved meanwhile.
  EXPECT_NE(shown.back().pixels, held[0].pixels);
}

}  // namespace
}  // namespace wayland
