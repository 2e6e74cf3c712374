#include "gif/compose.h"

#include <gtest/gtest.h>

#include "gif/test_gif_builder.h"

namespace gif {
namespace {

using testing::GifBuilder;
using testing::Rgb;

// Index 0 white, 1 red, 2 blue, 3 the transparent one.
const std::vector<Rgb> kFour = {{255, 255, 255}, {255, 0, 0}, {0, 0, 255}, {0, 0, 0}};
constexpr Argb kW = 0xffffffff, kR = 0xffff0000, kB = 0xff0000ff, kClear = 0;

// A 3 x 1 screen: frame 0 paints it all white, frame 1 paints the middle
// pixel red with the given disposal, frame 2 paints the right pixel blue and
// declares the middle one transparent.
GifAnimation threeFrames(int secondDisposal) {
  const GifResult r = decodeGif(GifBuilder(3, 1, kFour)
                                    .control(1, 10, 3)
                                    .image(0, 0, 3, 1, {0, 0, 0})
                                    .control(secondDisposal, 10, 3)
                                    .image(1, 0, 1, 1, {1})
                                    .control(1, 10, 3)
                                    .image(1, 0, 2, 1, {3, 2})
                                    .trailer()
                                    .bytes());
  EXPECT_TRUE(r.ok()) << r.error;
  return r.animation;
}

TEST(Composer, PaintsEachFrameAtItsRectangleAndHonoursDisposal) {
  struct Case {
    int disposal;
    std::vector<Argb> afterSecond, afterThird;
  };
  const Case cases[] = {
      {0, {kW, kR, kW}, {kW, kR, kB}},      // unspecified: left in place
      {1, {kW, kR, kW}, {kW, kR, kB}},      // leave
      {2, {kW, kR, kW}, {kW, kClear, kB}},  // cleared to transparent before the next
      {3, {kW, kR, kW}, {kW, kW, kB}},      // what lay under it comes back
  };
  for (const Case& c : cases) {
    const GifAnimation a = threeFrames(c.disposal);
    Composer composer(a);
    EXPECT_EQ(composer.canvas().pixels, (std::vector<Argb>{kClear, kClear, kClear}));
    composer.paint(0);
    EXPECT_EQ(composer.canvas().pixels, (std::vector<Argb>{kW, kW, kW}));
    composer.paint(1);
    EXPECT_EQ(composer.canvas().pixels, c.afterSecond) << "disposal " << c.disposal;
    // The transparent middle pixel of frame 2 shows what the disposal left.
    composer.paint(2);
    EXPECT_EQ(composer.canvas().pixels, c.afterThird) << "disposal " << c.disposal;
  }
}

// A frame of two rows inside a 4 x 3 screen, one of its pixels transparent:
// each row lands at its own place on the canvas, and each disposal takes
// back exactly that rectangle.
TEST(Composer, PaintsAndDisposesOfAFrameOfManyRowsAtItsPlace) {
  struct Case {
    int disposal;
    std::vector<Argb> afterThird;
  };
  const std::vector<Argb> afterSecond = {kW, kW, kW, kW,  //
                                         kW, kR, kW, kB,  //
                                         kW, kB, kR, kW};
  const Case cases[] = {
      {1, {kB, kW, kW, kW, kW, kR, kW, kB, kW, kB, kR, kW}},
      {2, {kB, kW, kW, kW, kW, kClear, kClear, kClear, kW, kClear, kClear, kClear}},
      {3, {kB, kW, kW, kW, kW, kW, kW, kW, kW, kW, kW, kW}},
  };
  for (const Case& c : cases) {
    const GifResult r = decodeGif(GifBuilder(4, 3, kFour)
                                      .control(1, 10, 3)
                                      .image(0, 0, 4, 3, std::vector<int>(12, 0))
                                      .control(c.disposal, 10, 3)
                                      .image(1, 1, 3, 2, {1, 3, 2, 2, 1, 3})
                                      .control(1, 10, 3)
                                      .image(0, 0, 1, 1, {2})
                                      .trailer()
                                      .bytes());
    ASSERT_TRUE(r.ok()) << r.error;
    Composer composer(r.animation);
    composer.paint(0);
    composer.paint(1);
    EXPECT_EQ(composer.canvas().pixels, afterSecond) << "disposal " << c.disposal;
    composer.paint(2);
    EXPECT_EQ(composer.canvas().pixels, c.afterThird) << "disposal " << c.disposal;
  }
}

// Composed at another size, the canvas is at every step the full one
// scaled: smaller, larger, of one pixel, of the screen's own size; with the
// frames' rectangles at odd places, one of them transparent in part, under
// each disposal.
TEST(Composer, ComposedAtAnotherSizeIsTheFullCanvasScaled) {
  for (const int disposal : {1, 2, 3}) {
    std::vector<int> cover(7 * 5);
    for (std::size_t i = 0; i < cover.size(); ++i) cover[i] = static_cast<int>(i % 3);
    const GifResult r = decodeGif(GifBuilder(7, 5, kFour)
                                      .control(disposal, 10, 3)
                                      .image(0, 0, 7, 5, cover)
                                      .control(disposal, 10, 3)
                                      .image(2, 1, 4, 3, {1, 3, 2, 1, 2, 1, 3, 3, 2, 2, 1, 0})
                                      .control(disposal, 10, 3)
                                      .image(1, 2, 3, 2, {2, 2, 0, 3, 1, 1})
                                      .control(disposal, 10, 3)
                                      .image(6, 4, 1, 1, {1})
                                      .trailer()
                                      .bytes());
    ASSERT_TRUE(r.ok()) << r.error;
    for (const auto& [width, height] : {std::pair{3, 2}, {7, 5}, {10, 11}, {1, 1}, {121, 129}}) {
      Composer full(r.animation), scaled(r.animation, width, height);
      for (const std::size_t frame : {0, 1, 2, 3, 1, 3, 2, 0, 2}) {
        full.paint(frame);
        scaled.paint(frame);
        ASSERT_EQ(scaled.canvas(), scaleNearest(full.canvas(), width, height))
            << "disposal " << disposal << ", " << width << " x " << height << ", frame " << frame;
      }
    }
  }
}

TEST(ScaleNearest, DropsWholeRowsAndColumnsEachAxisByItsOwnFactor) {
  Canvas source{4, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  const Canvas halfWide = scaleNearest(source, 2, 2);
  EXPECT_EQ(halfWide.pixels, (std::vector<Argb>{1, 3, 5, 7}));
  const Canvas tall = scaleNearest(source, 4, 3);
  EXPECT_EQ(tall.pixels, (std::vector<Argb>{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8}));

  // The puck window's box: 370 x 350 into 121 x 129.
  Canvas big{370, 350, std::vector<Argb>(370 * 350)};
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 370; ++x) big.pixels[y * 370 + x] = static_cast<Argb>(y * 1000 + x);
  }
  const Canvas box = scaleNearest(big, 121, 129);
  EXPECT_EQ(box.width, 121);
  EXPECT_EQ(box.height, 129);
  EXPECT_EQ(box.at(120, 128), static_cast<Argb>((128 * 350 / 129) * 1000 + 120 * 370 / 121));
  EXPECT_EQ(box.at(60, 64), static_cast<Argb>(173 * 1000 + 183));
}

}  // namespace
}  // namespace gif
