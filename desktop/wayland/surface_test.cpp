#include "wayland/surface.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "wayland/compositor_connection.h"
#include "wayland/fake_compositor.h"

namespace wayland {
namespace {

using namespace std::chrono_literals;

QImage picture(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return image;
}

// A picture of one colour as a test says it: its size and that colour,
// or what its pixels differ in.
std::string seen(const QImage& image) {
  if (image.isNull()) return "no picture";
  char colour[16];
  std::snprintf(colour, sizeof colour, "#%06x", image.pixel(0, 0) & 0xffffffu);
  std::string said =
      std::to_string(image.width()) + "x" + std::to_string(image.height()) + " " + colour;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != image.pixel(0, 0)) return said + " and others";
    }
  }
  return said;
}

// A connection to a compositor of its own, and one layer surface on it
// at the top left, configured.
struct SurfaceRig {
  explicit SurfaceRig(bool autoConfigure = true) {
    compositor.setAutoConfigure(autoConfigure);
    std::string why;
    wayland = CompositorConnection::openOn(compositor.takeClientFd(), &why);
    EXPECT_NE(wayland, nullptr) << why;
    EXPECT_TRUE(wayland->offersLayerShell());
    surface = std::make_unique<LayerSurface>(*wayland, "zopzap", LayerSurface::Layer::Top,
                                             LayerSurface::Keyboard::None, nullptr);
    surface->anchor(LayerSurface::Anchors::TopLeft);
    surface->place({30, 40, 0, 0});
    surface->commit();
    EXPECT_TRUE(wayland->roundtrip());
  }
  // Shows `image`, commits, and waits for the compositor to have seen it.
  FakeCompositor::Commit showAndCommit(const QImage& image) {
    EXPECT_TRUE(surface->show(image, 1, image.size()));
    EXPECT_TRUE(surface->commit());
    EXPECT_TRUE(wayland->roundtrip());
    return compositor.surfaces().at(0).commits.back();
  }

  FakeCompositor compositor;
  std::unique_ptr<CompositorConnection> wayland;
  std::unique_ptr<LayerSurface> surface;
};

// The puck's frames in turn, each a picture of its own of the same size:
// each commit shows its own frame, and a frame shown before goes out in the
// buffer that holds it still, without a copy.
TEST(LayerSurfaceBuffers, EachFrameShowsItsOwnPictureAndAFrameAgainItsKeptBuffer) {
  SurfaceRig rig;
  rig.compositor.setAutoRelease(true);
  const QSize size(20, 30);
  const QImage frames[] = {picture(size, 0xff102030), picture(size, 0xff405060),
                           picture(size, 0xff708090)};
  std::vector<std::uint32_t> bufferOf;
  for (int i : {0, 1, 2, 0, 1, 2}) {
    const FakeCompositor::Commit c = rig.showAndCommit(frames[i]);
    EXPECT_EQ(seen(c.pixels), seen(frames[i])) << "frame " << i;
    if (bufferOf.size() < 3) {
      bufferOf.push_back(c.buffer);
    } else {
      EXPECT_EQ(c.buffer, bufferOf[i]) << "frame " << i << " again";
    }
  }
  EXPECT_EQ(std::set<std::uint32_t>(bufferOf.begin(), bufferOf.end()).size(), 3u);
}

// A buffer the compositor holds (not released) is never drawn on: a new
// picture goes to a new buffer, however many are held; once released, a
// buffer takes a new picture where enough are kept.
TEST(LayerSurfaceBuffers, ABufferTheCompositorHoldsIsNotDrawnOnUntilReleased) {
  SurfaceRig rig;
  const QSize size(16, 16);
  std::vector<QImage> shown;
  std::vector<std::uint32_t> buffers;
  for (int i = 0; i < 8; ++i) {
    shown.push_back(picture(size, qRgb(10 * i, 0, 0)));
    buffers.push_back(rig.showAndCommit(shown.back()).buffer);
  }
  EXPECT_EQ(std::set<std::uint32_t>(buffers.begin(), buffers.end()).size(), 8u);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(seen(rig.compositor.pixelsOf(buffers[i])), seen(shown[i]))
        << "buffer " << i << " drawn on";
  rig.compositor.release(buffers[2]);
  ASSERT_TRUE(rig.wayland->roundtrip());
  const QImage next = picture(size, 0xff00ff00);
  const FakeCompositor::Commit c = rig.showAndCommit(next);
  EXPECT_EQ(c.buffer, buffers[2]);
  EXPECT_EQ(seen(c.pixels), seen(next));
  // Its old picture is no longer in it: shown again, it is copied anew.
  rig.compositor.release(buffers[3]);
  ASSERT_TRUE(rig.wayland->roundtrip());
  EXPECT_EQ(seen(rig.showAndCommit(shown[2]).pixels), seen(shown[2]));
}

// After a change of size the buffers of the old size go once the
// compositor has let them go, and not before.
TEST(LayerSurfaceBuffers, BuffersOfAnOldSizeGoOnceReleased) {
  SurfaceRig rig;
  const std::uint32_t first = rig.showAndCommit(picture({20, 20}, 0xff111111)).buffer;
  const std::uint32_t second = rig.showAndCommit(picture({20, 20}, 0xff222222)).buffer;
  const FakeCompositor::Commit larger = rig.showAndCommit(picture({24, 20}, 0xff333333));
  EXPECT_EQ(larger.pixels.size(), QSize(24, 20));
  EXPECT_EQ(rig.compositor.liveBuffers(), (std::set<std::uint32_t>{first, second, larger.buffer}));
  rig.compositor.release(first);
  ASSERT_TRUE(rig.wayland->roundtrip());
  EXPECT_FALSE(rig.surface->commit()) << "nothing to send";
  ASSERT_TRUE(rig.wayland->roundtrip());
  EXPECT_EQ(rig.compositor.liveBuffers(), (std::set<std::uint32_t>{second, larger.buffer}));
  rig.compositor.release(second);
  ASSERT_TRUE(rig.wayland->roundtrip());
  rig.surface->commit();
  ASSERT_TRUE(rig.wayland->roundtrip());
  EXPECT_EQ(rig.compositor.liveBuffers(), std::set<std::uint32_t>{larger.buffer});
}

// Every configure is acknowledged; the first gives the size, later ones
// are told on only where the size is news; a closed surface leaves the
// connection as it was.
TEST(LayerSurfaceConfigure, AcknowledgesEachAndTellsOnlyNewSizes) {
  SurfaceRig rig(false);
  std::vector<QSize> heard;
  rig.surface->onConfigure([&heard](QSize size) { heard.push_back(size); });
  EXPECT_FALSE(rig.surface->configured());
  for (const QSize size : {QSize(30, 100), QSize(30, 100), QSize(40, 100)}) {
    rig.compositor.configure(0, size);
    ASSERT_TRUE(rig.wayland->roundtrip());
  }
  EXPECT_TRUE(rig.surface->configured());
  EXPECT_EQ(rig.surface->configuredSize(), QSize(40, 100));
  EXPECT_EQ(heard, std::vector<QSize>{QSize(40, 100)});
  // The last acknowledgement, made as the last roundtrip's events were
  // dispatched, goes out with the next.
  ASSERT_TRUE(rig.wayland->roundtrip());
  EXPECT_EQ(rig.compositor.surfaces().at(0).acked, (std::vector<std::uint32_t>{1, 2, 3}));
  rig.compositor.close(0);
  ASSERT_TRUE(rig.wayland->roundtrip());
  EXPECT_NE(rig.showAndCommit(picture({8, 8}, 0xff0000ff)).buffer, 0u);
}

// A commit sends what was set since the last one, and nothing where
// nothing was: a follower's margins at every tick, its size once.
TEST(LayerSurfaceCommit, SendsOnlyWhatChanged) {
  SurfaceRig rig;
  const auto surface = [&rig] { return rig.compositor.surfaces().at(0); };
  const std::size_t commits = surface().commits.size();
  const int margins = surface().marginRequests;
  EXPECT_FALSE(rig.surface->commit());
  rig.surface->place({30, 40, 0, 0});
  EXPECT_FALSE(rig.surface->commit()) << "the same place again";
  rig.surface->place({30, 40, 5, 7});
  EXPECT_TRUE(rig.surface->commit());
  ASSERT_TRUE(rig.wayland->roundtrip());
  EXPECT_EQ(surface().commits.size(), commits + 1);
  EXPECT_EQ(surface().marginRequests, margins + 1);
  const FakeCompositor::LayerState at = surface().commits.back().layer;
  EXPECT_EQ(at.size, QSize(30, 40));
  EXPECT_EQ(at.top, 5);
  EXPECT_EQ(at.left, 7);
}

// At a fractional scale the picture is shown through a viewport of its
// logical size, at buffer scale 1; at a whole one by the buffer's scale.
TEST(LayerSurfaceCommit, ShowsAFractionalScaleThroughAViewport) {
  SurfaceRig rig;
  ASSERT_TRUE(rig.surface->show(picture({45, 60}, 0xff000000), 1.5, {30, 40}));
  ASSERT_TRUE(rig.surface->commit());
  ASSERT_TRUE(rig.wayland->roundtrip());
  FakeCompositor::Commit c = rig.compositor.surfaces().at(0).commits.back();
  EXPECT_EQ(c.bufferScale, 1);
  EXPECT_EQ(c.layer.viewport, QSize(30, 40));
  ASSERT_TRUE(rig.surface->show(picture({60, 80}, 0xff000000), 2, {30, 40}));
  ASSERT_TRUE(rig.surface->commit());
  ASSERT_TRUE(rig.wayland->roundtrip());
  c = rig.compositor.surfaces().at(0).commits.back();
  EXPECT_EQ(c.bufferScale, 2);
  EXPECT_EQ(c.layer.viewport, QSize(-1, -1));
}

// A compositor that stops reading leaves requests unsent: the connection
// holds them back (a backlog, not a loss) and sends them once it reads
// again; one that hangs up is lost.
TEST(ConnectionBacklog, OnlyASocketThatCannotTakeMoreIsABacklog) {
  SurfaceRig rig;
  rig.compositor.stopReading();
  int sent = 0;
  for (; sent < 100000 && rig.wayland->canSend(); ++sent) {
    rig.surface->place({30, 40, sent % 500, 0});
    rig.surface->commit();
    ASSERT_TRUE(rig.wayland->flush()) << "lost at commit " << sent;
  }
  EXPECT_FALSE(rig.wayland->canSend()) << "the socket took " << sent << " commits";
  EXPECT_TRUE(rig.wayland->flush()) << "a backlog taken for a loss";
  rig.compositor.resumeReading();
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!rig.wayland->canSend() && std::chrono::steady_clock::now() < until) {
    pollfd writable{rig.wayland->fd(), POLLOUT, 0};
    poll(&writable, 1, 100);
  }
  ASSERT_TRUE(rig.wayland->canSend()) << "the backlog was not sent within 5 s";
  ASSERT_TRUE(rig.wayland->roundtrip());
  EXPECT_EQ(rig.compositor.surfaces().at(0).commits.back().layer.top, (sent - 1) % 500);

  rig.compositor.hangUp();
  rig.surface->place({30, 40, 1, 1});
  rig.surface->commit();
  EXPECT_FALSE(rig.wayland->flush()) << "a compositor gone taken for a backlog";
  EXPECT_FALSE(rig.wayland->readAndDispatch());
}

}  // namespace
}  // namespace wayland
