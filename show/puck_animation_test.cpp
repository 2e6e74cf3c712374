#include "show/puck_animation.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "gif/test_gif_builder.h"
#include "show/assets.h"
#include "show/descriptions.h"

namespace show {
namespace {

using gif::testing::GifBuilder;
using gif::testing::Rgb;

// The box after `frames`, painted in order on a blank canvas, drawn the
// plain way: every frame composed.
QImage composedBox(const gif::GifAnimation& a, const std::vector<std::size_t>& frames) {
  gif::Composer composer(a);
  for (const std::size_t i : frames) composer.paint(i);
  const QSize size = kPuckPictureBox.size();
  const gif::Canvas scaled = gif::scaleNearest(composer.canvas(), size.width(), size.height());
  QImage box(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const gif::Argb c = scaled.at(x, y);
      box.setPixel(x, y, (c >> 24) != 0 ? c : kPanelColour.rgb());
    }
  }
  return box;
}

// Plays `frames` frames of `a` and checks every `askEvery`th box (and the
// last) against the plain composition, and that no name is shared by two
// different pictures. Returns the names, frame by frame.
std::vector<std::optional<std::size_t>> playAndCheck(const gif::GifAnimation& a, int frames,
                                                     int askEvery) {
  PuckAnimation animation(a);
  std::vector<std::size_t> shown{animation.start(0)};
  std::vector<std::optional<std::size_t>> names{animation.composition()};
  std::map<std::size_t, QImage> pictureOf;
  for (int k = 0; k < frames; ++k) {
    if (k > 0) {
      shown.push_back(animation.advance(*animation.nextDue()));
      names.push_back(animation.composition());
    }
    if (k % askEvery != 0 && k + 1 != frames) continue;
    const QImage expected = composedBox(a, shown);
    EXPECT_EQ(animation.box(), expected) << "frame " << k;
    if (const auto name = animation.composition()) {
      const auto [kept, added] = pictureOf.try_emplace(*name, expected);
      EXPECT_EQ(kept->second, expected) << "name " << *name << " at frame " << k;
    }
  }
  return names;
}

TEST(PuckAnimation, TheDancersFivePicturesAreNamedOnceAndComeBackRight) {
  const gif::GifResult dancer = loadDancer();
  ASSERT_TRUE(dancer.ok()) << dancer.error;
  // Boxes asked for now and then: the pictures between are not composed.
  for (const int askEvery : {1, 3, 7}) {
    const auto names = playAndCheck(dancer.animation, 23, askEvery);
    for (std::size_t k = 0; k < names.size(); ++k) {
      ASSERT_TRUE(names[k].has_value()) << "frame " << k;
      EXPECT_EQ(*names[k], *names[k % 5]) << "frame " << k;
    }
    const std::set<std::size_t> distinct{*names[0], *names[1], *names[2], *names[3], *names[4]};
    EXPECT_EQ(distinct.size(), 5u);
  }
}

TEST(PuckAnimation, AFrameThatLetsTheCanvasShowThroughNamesNoPictureItDoesNotShow) {
  // A 2 x 1 screen, looping: frame 0 covers it with red and a transparent
  // pixel, frame 1 paints that pixel blue. From the second pass on, frame
  // 0 shows blue through; taken for a frame that covers the canvas, it
  // would be named as in the first pass, which showed none.
  const std::vector<Rgb> palette = {{255, 0, 0}, {0, 0, 255}, {0, 0, 0}, {0, 0, 0}};
  const gif::GifResult a = gif::decodeGif(GifBuilder(2, 1, palette)
                                              .loop(0)
                                              .control(1, 10, 2)
                                              .image(0, 0, 2, 1, {0, 2})
                                              .control(1, 10)
                                              .image(1, 0, 1, 1, {1})
                                              .trailer()
                                              .bytes());
  ASSERT_TRUE(a.ok()) << a.error;
  // Its pictures do not repeat: none is named, each frame composed as it comes.
  for (const int askEvery : {1, 5}) {
    const auto names = playAndCheck(a.animation, 70, askEvery);
    EXPECT_FALSE(names.back().has_value());
  }
}

TEST(PuckAnimation, ALoopAfterAFrameThatCoversTheCanvasStillNamesItsPictures) {
  // A 2 x 1 screen: frame 0 covers it red, and the loop starts after it,
  // with frame 1 painting the left pixel blue and frame 2 red again. The
  // covering frame never comes back, yet the loop's states do.
  const std::vector<Rgb> palette = {{255, 0, 0}, {0, 0, 255}};
  const gif::GifResult a = gif::decodeGif(GifBuilder(2, 1, palette)
                                              .control(1, 10)
                                              .image(0, 0, 2, 1, {0, 0})
                                              .loop(0)
                                              .control(1, 10)
                                              .image(0, 0, 1, 1, {1})
                                              .control(1, 10)
                                              .image(0, 0, 1, 1, {0})
                                              .trailer()
                                              .bytes());
  ASSERT_TRUE(a.ok()) << a.error;
  ASSERT_EQ(a.animation.loopFrame, 1u);
  const auto names = playAndCheck(a.animation, 9, 1);
  EXPECT_TRUE(names.back().has_value());
}

}  // namespace
}  // namespace show
