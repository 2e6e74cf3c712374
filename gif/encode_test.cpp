#include "gif/encode.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// The writer's own LZW coder: what it writes, giflib's decoder reads back,
// from a table of 2 bits to one of 8 that fills (and begins anew) many
// times over; free pixels come back as themselves or transparent, the
// others exactly, and the choice codes a frame no longer than without it.
TEST(EncodeGif, CodesEveryTableSizeAndChoosesOnlyWhereFree) {
  std::uint32_t seed = 12345;
  const auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
  };
  for (const int bits : {1, 2, 7, 8}) {
    const std::vector<Argb> palette(std::size_t{1} << bits, 0xff000000u);
    const int width = 300, height = 200;
    GifFrameOut frame{0, 0, width, height, 5, {}};
    for (int i = 0; i < width * height; ++i) {
      // Noise, and runs that make long strings.
      frame.indices.push_back(
          static_cast<std::uint8_t>((i / 997) % 3 == 0 ? random() : (i / 7) % 5) % palette.size());
    }
    const EncodeResult encoded = encodeGif(width, height, palette, 0, {frame});
    ASSERT_TRUE(encoded.ok()) << encoded.error;
    const GifResult decoded = decodeGif(encoded.bytes);
    ASSERT_TRUE(decoded.ok()) << bits << " bits: " << decoded.error;
    ASSERT_EQ(decoded.animation.frames.size(), 1u);
    EXPECT_EQ(decoded.animation.frames[0].indices, frame.indices) << bits << " bits";
  }

  // A frame of four colours codes from 2 bits whatever the table's size:
  // the files differ by the global tables alone.
  {
    GifFrameOut few{0, 0, 64, 64, 5, {}};
    for (int i = 0; i < 64 * 64; ++i) few.indices.push_back(static_cast<std::uint8_t>(i / 5 % 4));
    const EncodeResult small = encodeGif(64, 64, std::vector<Argb>(4, 0xff000000u), 0, {few});
    const EncodeResult large = encodeGif(64, 64, std::vector<Argb>(256, 0xff000000u), 0, {few});
    ASSERT_TRUE(small.ok() && large.ok());
    EXPECT_EQ(large.bytes.size() - small.bytes.size(), (256u - 4u) * 3);
    const GifResult decoded = decodeGif(large.bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.animation.frames.at(0).indices, few.indices);
  }

  // Stripes of 0 and of 2, the transparent index, then stripes of 0 and of
  // 1, every 2 and 1 free: coded as 2, the 1s continue the strings learnt.
  const std::vector<Argb> four(4, 0xff000000u);
  GifFrameOut plain{0, 0, 64, 64, 5, {}};
  std::vector<bool> free;
  for (int i = 0; i < 64 * 64; ++i) {
    const int stripe = i / 3 % 2 == 0 ? 0 : i < 32 * 64 ? 2 : 1;
    plain.indices.push_back(static_cast<std::uint8_t>(stripe));
    free.push_back(stripe != 0);
  }
  GifFrameOut choosing = plain;
  choosing.free = free;
  const EncodeResult without = encodeGif(64, 64, four, 2, {plain});
  const EncodeResult with = encodeGif(64, 64, four, 2, {choosing});
  ASSERT_TRUE(without.ok() && with.ok());
  EXPECT_LT(with.bytes.size(), without.bytes.size());
  const GifResult decoded = decodeGif(with.bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  const std::vector<std::uint8_t>& got = decoded.animation.frames.at(0).indices;
  ASSERT_EQ(got.size(), plain.indices.size());
  int transparent = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (free[i] && got[i] == 2) {
      transparent += plain.indices[i] != 2;
    } else {
      ASSERT_EQ(got[i], plain.indices[i]) << "pixel " << i << (free[i] ? ", free" : "");
    }
  }
  EXPECT_GT(transparent, 0);
}

// Long runs of one index, each of its own length, the table filling and
// beginning anew inside them: read back as written.
TEST(EncodeGif, CodesLongRunsThroughTableFills) {
  std::uint32_t seed = 777;
  const auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const int width = 1000, height = 1000;
  GifFrameOut frame{0, 0, width, height, 5, {}};
  while (frame.indices.size() < std::size_t{width} * height) {
    const auto index = static_cast<std::uint8_t>(random() % 4);
    const std::size_t length = random() % 3 == 0 ? 1 + random() % 4 : 1 + random() % 3000;
    frame.indices.insert(frame.indices.end(),
                         std::min(length, std::size_t{width} * height - frame.indices.size()),
                         index);
  }
  const EncodeResult encoded =
      encodeGif(width, height, std::vector<Argb>(4, 0xff000000u), 0, {frame});
  ASSERT_TRUE(encoded.ok()) << encoded.error;
  const GifResult decoded = decodeGif(encoded.bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(decoded.animation.frames.at(0).indices, frame.indices);
}

// Of two frames that show the same, the one that codes shorter is written.
TEST(EncodeGif, AddsTheShorterOfTwo) {
  const std::vector<Argb> palette(4, 0xff000000u);
  GifFrameOut runs{0, 0, 64, 64, 5, std::vector<std::uint8_t>(64 * 64, 1)};
  GifFrameOut noise = runs;
  for (std::size_t i = 0; i < noise.indices.size(); ++i)
    noise.indices[i] = static_cast<std::uint8_t>(i * 2654435761u >> 28 & 3);
  for (const bool runsFirst : {true, false}) {
    std::vector<std::uint8_t> bytes;
    GifWriter writer;
    ASSERT_TRUE(writer
                    .open(
                        [&bytes](const std::uint8_t* b, std::size_t n) {
                          bytes.insert(bytes.end(), b, b + n);
                          return true;
                        },
                        64, 64, palette, 0)
                    .ok());
    const GifFrameOut both[2] = {runsFirst ? runs : noise, runsFirst ? noise : runs};
    ASSERT_TRUE(writer.addShortest(both).ok());
    ASSERT_TRUE(writer.finish().ok());
    const GifResult decoded = decodeGif(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.animation.frames.at(0).indices, runs.indices) << runsFirst;
  }
  GifWriter writer;
  ASSERT_TRUE(
      writer.open([](const std::uint8_t*, std::size_t) { return true; }, 64, 64, palette, 0).ok());
  EXPECT_FALSE(writer.addShortest({}).ok());
}

TEST(EncodeGif, RefusesWhatItCannotWriteWithAReason) {
  const std::vector<Argb> four(4, 0xff000000u);
  struct Case {
    int width;
    std::vector<Argb> palette;
    std::vector<GifFrameOut> frames;
    const char* says;
  };
  const Case cases[] = {
      {2, std::vector<Argb>(3, 0u), {{0, 0, 1, 1, 5, {0}}}, "power of two"},
      {2, std::vector<Argb>(512, 0u), {{0, 0, 1, 1, 5, {0}}}, "power of two"},
      {2, four, {{0, 0, 2, 2, 5, {0, 1, 2}}}, "do not fill"},
      {2, four, {{0, 0, 0, 1, 5, {}}}, "do not fill"},
      {2, four, {{0, 0, 2, 1, 5, {0, 0}, {}, -1, {true}}}, "do not fill"},
      {2, four, {{0, 0, 1, 1, 5, {0}, {}, 4}}, "transparent index is outside"},
      {2, four, {{1, 0, 2, 1, 5, {0, 0}}}, "outside the logical screen"},
      {2, four, {{0, 0, 1, 1, 65536, {0}}}, "delay"},
      {65536, four, {{0, 0, 1, 1, 5, {0}}}, "1 to 65535"},
      {0, four, {{0, 0, 1, 1, 5, {0}}}, "1 to 65535"},
  };
  for (const Case& c : cases) {
    const EncodeResult r = encodeGif(c.width, 2, c.palette, 0, c.frames);
    EXPECT_FALSE(r.ok()) << c.says;
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_NE(r.error.message().find(c.says), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace gif
