/*
 * Checks the geometry functions with tables of plain values, each row holding the input and the
 * result expected of it, so the tests run without a compositor.
 */
#include "wayland/output_geometry.h"

#include <gtest/gtest.h>

namespace wayland {
namespace {

TEST(Court, TheCompositorsWordFirstThenXdgOutputThenTheModeByTheScale) {
  // The rows leave viewports false, so bufferScaleOf gives the integer scale even where the mode
  // and the logical width would make 1.5.
  struct Case {
    OutputDescription facts;
    QSize court;
    int bufferScale;
  } cases[] = {
      {{{1920, 1080}, 1, {}, {}}, {1920, 1080}, 1},
      {{{3840, 2160}, 2, {}, {}}, {1920, 1080}, 2},
      {{{1025, 769}, 2, {}, {}}, {512, 384}, 2},               // truncated
      {{{2880, 1800}, 2, {1920, 1200}, {}}, {1920, 1200}, 2},  // fractional 1.5, told
      {{{3840, 2160}, 2, {1920, 1080}, {1920, 1050}}, {1920, 1050}, 2},
      {{{1024, 768}, 0, {}, {}}, {1024, 768}, 1},  // no scale told
      {{{}, 1, {}, {}}, {}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(courtOf(c.facts), c.court) << c.facts.mode.width() << " " << c.facts.scale;
    EXPECT_EQ(bufferScaleOf(c.facts), c.bufferScale);
    // An integer scale makes the buffer an exact multiple of the court: 512 x 384 at 2 is 1024 x
    // 768, one pixel short of the 1025 x 769 mode each way.
    EXPECT_EQ(bufferSizeOf(c.court, c.bufferScale), c.court * c.bufferScale);
  }
}

TEST(OutputFor, TheOutputWhoseLogicalSizeTheStartWindowWasGiven) {
  const OutputDescription wide{{1920, 1080}, 1, {1920, 1080}, {}};
  const OutputDescription square{{1280, 1024}, 1, {1280, 1024}, {}};
  // Its court is 3840 / 2 by 2160 / 2, so a configure of 1920 x 1080 finds it behind `square`.
  const OutputDescription scaled{{3840, 2160}, 2, {}, {}};  // no xdg-output: the mode by the scale
  const struct {
    std::vector<OutputDescription> outputs;
    QSize configured;
    std::size_t output;
  } cases[] = {
      {{wide, square}, {1280, 1024}, 1},  // the second focused
      {{wide, square}, {1920, 1080}, 0},
      {{square, scaled}, {1920, 1080}, 1},
      {{wide, wide}, {1920, 1080}, 0},    // alike: the first
      {{wide, square}, {1920, 1050}, 0},  // a panel's zone left out: unknown, the first
      {{}, {800, 600}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outputFor(c.outputs, c.configured), c.output) << c.configured.width();
  }
}

TEST(Placement, OuterBoundsAreTheSizeAndTheMarginsFromTheTopLeft) {
  // The two types order their numbers differently: left 412 and top 10 open the bounds, but close
  // the placement as top 10, left 412.
  struct Case {
    desktop::Outer outer;
    Placement placement;
  } cases[] = {
      {{412, 10, 200, 60}, {200, 60, 10, 412}},
      {{-12, 700, 30, 100}, {30, 100, 700, -12}},  // partly off the output: clipped there
      {{5, 6, 0, -3}, {1, 1, 6, 5}},               // never "the compositor chooses"
  };
  for (const Case& c : cases) EXPECT_EQ(placementOf(c.outer), c.placement) << c.outer.left;
}

}  // namespace
}  // namespace wayland
