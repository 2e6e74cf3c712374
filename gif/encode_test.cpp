/*
 * Tests the encoder through encodeGif: a small animation must come back from decodeGif with the
 * same values, and a table of inputs that cannot be written must give an error with the expected
 * reason and no bytes.
 */
#include "gif/encode.h"

#include <gtest/gtest.h>

#include "gif/decode.h"

namespace gif {
namespace {

// What the encoder writes, our decoder reads back field for field.
TEST(EncodeGif, WritesWhatTheDecoderReadsBack) {
  // The alpha must be 0xff: the encoder drops it and the decoder returns opaque colours, so
  // another value would not compare equal.
  const std::vector<Argb> palette = {0xff000000u, 0xffff0000u, 0xff00ff00u, 0xff0000ffu};
  // Delays of one byte and of two (300 = 0x012c: its high byte counts).
  const std::vector<GifFrameOut> frames = {
      {0, 0, 3, 2, 33, {0, 1, 2, 3, 2, 1}}, {1, 1, 2, 1, 5, {3, 3}}, {0, 0, 1, 1, 300, {1}}};
  // The second frame touches the far corner of the 3 x 2 screen (1 + 2 = 3, 1 + 1 = 2), the last
  // position allowed.
  const EncodeResult encoded = encodeGif(3, 2, palette, 3, frames);
  ASSERT_TRUE(encoded.ok()) << encoded.error;
  const GifResult decoded = decodeGif(encoded.bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  const GifAnimation& a = decoded.animation;
  EXPECT_EQ(a.width, 3);
  EXPECT_EQ(a.height, 2);
  EXPECT_EQ(a.globalPalette, palette);
  EXPECT_EQ(a.loopCount, 0);
  ASSERT_EQ(a.frames.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const GifFrame& f = a.frames[i];
    EXPECT_EQ(f.rect.left, frames[i].left);
    EXPECT_EQ(f.rect.top, frames[i].top);
    EXPECT_EQ(f.rect.width, frames[i].width);
    EXPECT_EQ(f.delay, frames[i].delay);
    EXPECT_EQ(f.disposal, Disposal::Leave);
    EXPECT_EQ(f.transparentIndex, 3);
    EXPECT_EQ(f.indices, frames[i].indices);
  }
}

TEST(EncodeGif, RefusesWhatItCannotWriteWithAReason) {
  const std::vector<Argb> four(4, 0xff000000u);
  struct Case {
    int width;
    std::vector<Argb> palette;
    std::vector<GifFrameOut> frames;
    const char* says;
  };
  // Each row breaks one rule and keeps the others. 512 is a power of two but over 256, and the 0 x
  // 1 frame has a matching count of no pixels yet is refused.
  const Case cases[] = {
      {2, std::vector<Argb>(3, 0u), {{0, 0, 1, 1, 5, {0}}}, "power of two"},
      {2, std::vector<Argb>(512, 0u), {{0, 0, 1, 1, 5, {0}}}, "power of two"},
      {2, four, {{0, 0, 2, 2, 5, {0, 1, 2}}}, "do not fill"},
      {2, four, {{0, 0, 0, 1, 5, {}}}, "do not fill"},
      {2, four, {{1, 0, 2, 1, 5, {0, 0}}}, "outside the logical screen"},
      {2, four, {{0, 0, 1, 1, 65536, {0}}}, "delay"},
      {65536, four, {{0, 0, 1, 1, 5, {0}}}, "1 to 65535"},
      {0, four, {{0, 0, 1, 1, 5, {0}}}, "1 to 65535"},
  };
  for (const Case& c : cases) {
    const EncodeResult r = encodeGif(c.width, 2, c.palette, 0, c.frames);
    EXPECT_FALSE(r.ok()) << c.says;
    // When a frame is refused, the header has already reached the sink, so this checks that
    // encodeGif discards it.
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_NE(r.error.message().find(c.says), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace gif
