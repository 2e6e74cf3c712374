/*
 * Checks decodeGif on GIFs that GifBuilder assembles in memory and on broken files read from disk.
 * The tests tell three outcomes apart: a full decode, a failure described in GifResult::error, and
 * an ok result whose animation.warning says why later frames are missing. ASSERT guards the steps
 * that go on to index frames, since a failed decode may hold none. Messages are matched by a
 * fragment only, so the wording around it can change but the fragment cannot. The table-driven
 * tests print the case's name or file when a check fails.
 */
#include "gif/decode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "gif/test_gif_builder.h"

namespace gif {
namespace {

using testing::GifBuilder;
using testing::Rgb;

// Four colours need two bits an index, which fits the minimum code size of 2 that the raw code
// streams below are written for.
const std::vector<Rgb> kFour = {{254, 254, 254}, {255, 0, 0}, {0, 0, 255}, {0, 0, 0}};

// The span only borrows the bytes, while the result owns its vectors and strings, so callers may
// pass a temporary.
GifResult decode(const std::vector<std::uint8_t>& bytes) {
  return decodeGif(bytes);
}

TEST(DecodeGif, ReadsEveryFieldThePuckNeeds) {
  // A control extension applies to the image after it, so the order of these calls matters. The
  // two frames differ in delay, disposal, transparency and palette, so values carried over from
  // one to the other would show.
  const auto bytes = GifBuilder(4, 3, kFour, 2)
                         .loop(0)
                         .control(1, 33, 3)
                         .image(0, 0, 4, 3, {0, 1, 2, 3, 1, 1, 1, 1, 2, 2, 2, 2})
                         .control(3, 2)
                         .image(1, 1, 2, 2, {1, 0, 0, 1}, {{1, 2, 3}, {4, 5, 6}})
                         .trailer()
                         .bytes();
  const GifResult r = decode(bytes);
  ASSERT_TRUE(r.ok()) << r.error;
  const GifAnimation& a = r.animation;
  EXPECT_EQ(a.width, 4);
  EXPECT_EQ(a.height, 3);
  EXPECT_EQ(a.backgroundIndex, 2);
  ASSERT_EQ(a.globalPalette.size(), 4u);
  // 254 is 0xfe in each channel, under an opaque alpha of 0xff.
  EXPECT_EQ(a.globalPalette[0], 0xfffefefeu);
  // An empty optional does not equal 0, so this also proves that the extension was seen: 0 means
  // looping without end, not a missing count.
  EXPECT_EQ(a.loopCount, 0);
  EXPECT_EQ(a.loopFrame, 0u);
  EXPECT_TRUE(a.warning.empty());
  ASSERT_EQ(a.frames.size(), 2u);

  const GifFrame& f0 = a.frames[0];
  EXPECT_TRUE(f0.hasControl);
  EXPECT_EQ(f0.delay, 33);
  EXPECT_EQ(f0.disposal, Disposal::Leave);
  EXPECT_EQ(f0.transparentIndex, 3);
  EXPECT_FALSE(f0.localPalette);
  EXPECT_EQ(f0.indices, (std::vector<std::uint8_t>{0, 1, 2, 3, 1, 1, 1, 1, 2, 2, 2, 2}));

  const GifFrame& f1 = a.frames[1];
  EXPECT_EQ(f1.rect.left, 1);
  EXPECT_EQ(f1.rect.top, 1);
  EXPECT_EQ(f1.rect.width, 2);
  EXPECT_EQ(f1.disposal, Disposal::Previous);
  EXPECT_EQ(f1.delay, 2);
  EXPECT_EQ(f1.transparentIndex, std::nullopt);
  EXPECT_TRUE(f1.localPalette);
  EXPECT_EQ(f1.palette, (std::vector<Argb>{0xff010203u, 0xff040506u}));
}

TEST(DecodeGif, DeinterlacesIntoRowOrder) {
  std::vector<int> rows;  // 1 x 10, pixel value = row number mod 4
  // An interlaced image of 10 rows stores them as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. Left in that order
  // the values would be 0, 0, 0, 2, 2, 1, 3, 1, 3, 1, which the expected list below rules out. Ten
  // rows give each of the four passes at least one row.
  for (int y = 0; y < 10; ++y) rows.push_back(y % 4);
  const auto bytes = GifBuilder(1, 10, kFour).image(0, 0, 1, 10, rows, {}, true).trailer().bytes();
  const GifResult r = decode(bytes);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_TRUE(r.animation.frames[0].interlaced);
  EXPECT_EQ(r.animation.frames[0].indices,
            (std::vector<std::uint8_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}));
}

// The code stream, read as written (minimum code size 2: clear 4, end 5,
// the first free code 6, 3 bits wide until the table reaches 8 entries).
TEST(DecodeGif, ReadsTheCodesAsTheTableGrowsAndRefusesOnesNotInIt) {
  // Each code is a pair of its value and its width in bits. An empty `says` means the image must
  // decode to `indices`; otherwise the error must contain `says`.
  struct Case {
    const char* what;
    int pixels;  // the image is that wide, one row
    std::vector<std::pair<int, int>> codes;
    std::vector<std::uint8_t> indices;  // or
    const char* says = "";
  };
  // In the first case 1 gives one pixel, 6 gives 1 1, and 2 gives one more while entering 7. Code
  // 8 stands for 2 2, but only one pixel is left of the five, so it is cut. The streams that
  // decode carry no end code: the pixel count ends them.
  const Case cases[] = {
      // 6 is the code coming next: the last string and its own first pixel.
      // After 2 the table is full at 3 bits: 8, read in 4, is 2 and its first.
      {"next code, wider codes", 5, {{4, 3}, {1, 3}, {6, 3}, {2, 3}, {8, 4}}, {1, 1, 1, 2, 2}},
      {"a string cut where the image ends", 2, {{4, 3}, {1, 3}, {6, 3}}, {1, 1}},
      {"codes past the last pixel unread", 1, {{4, 3}, {1, 3}, {7, 3}, {7, 3}}, {1}},
      {"a code past the table", 3, {{4, 3}, {1, 3}, {7, 3}}, {}, "not in the table"},
      {"a string first after a clear", 3, {{4, 3}, {6, 3}}, {}, "not in the table"},
      {"the end code too soon", 3, {{4, 3}, {1, 3}, {5, 3}}, {}, "before its last pixel"},
      {"the data too short", 3, {{4, 3}, {1, 3}}, {}, "before its last pixel"},
  };
  for (const Case& c : cases) {
    const GifResult r =
        decode(GifBuilder(c.pixels, 1, kFour).codedImage(c.pixels, 1, c.codes).trailer().bytes());
    if (*c.says == '\0') {
      ASSERT_TRUE(r.ok()) << c.what << ": " << r.error;
      EXPECT_EQ(r.animation.frames[0].indices, c.indices) << c.what;
    } else {
      // On success the error is empty and the search finds nothing, so a stream wrongly accepted
      // fails here too.
      EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << ": " << r.error;
    }
  }
}

TEST(DecodeGif, TheFirstLoopExtensionMarksTheFrameAfterIt) {
  const auto pixel = std::vector<int>{1};
  auto noLoop = GifBuilder(1, 1, kFour).image(0, 0, 1, 1, pixel).trailer().bytes();
  EXPECT_EQ(decode(noLoop).animation.loopCount, std::nullopt);

  // The count 3 stands between frames 0 and 1, so the loop starts at frame 1; the later 7 must
  // replace neither the count nor the start.
  auto late = GifBuilder(1, 1, kFour)
                  .image(0, 0, 1, 1, pixel)
                  .loop(3)
                  .image(0, 0, 1, 1, pixel)
                  .loop(7)  // a second one changes nothing
                  .image(0, 0, 1, 1, pixel)
                  .trailer()
                  .bytes();
  const GifResult r = decode(late);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.animation.loopCount, 3);
  EXPECT_EQ(r.animation.loopFrame, 1u);

  auto trailing = GifBuilder(1, 1, kFour).image(0, 0, 1, 1, pixel).loop(2).trailer().bytes();
  EXPECT_EQ(decode(trailing).animation.loopCount, std::nullopt);  // no frame carries it
}

// The edges of what is accepted: the last index of the palette and the frame
// cap pass; one past either is refused.
TEST(DecodeGif, AcceptsUpToTheLastPaletteIndexAndTheFrameCap) {
  // Image data uses a code size of at least 2 even for two colours, so index 2 can be written in
  // the stream and only the palette check refuses it.
  const std::vector<Rgb> two = {{0, 0, 0}, {255, 255, 255}};
  EXPECT_TRUE(decode(GifBuilder(1, 1, two).image(0, 0, 1, 1, {1}).trailer().bytes()).ok());
  const GifResult past = decode(GifBuilder(1, 1, two).image(0, 0, 1, 1, {2}).trailer().bytes());
  EXPECT_FALSE(past.ok());
  EXPECT_NE(past.error.find("outside the colour table"), std::string::npos) << past.error;

  // Both runs keep 4096 frames, and only the warning tells them apart. One pixel a frame keeps the
  // total far below the pixel cap, so the frame cap alone is tested.
  for (const std::size_t frames : {kMaxGifFrames, kMaxGifFrames + 1}) {
    GifBuilder builder(1, 1, kFour);
    for (std::size_t i = 0; i < frames; ++i) builder.image(0, 0, 1, 1, {1});
    const GifResult r = decode(builder.trailer().bytes());
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.animation.frames.size(), kMaxGifFrames) << frames << " frames";
    if (frames == kMaxGifFrames) {
      EXPECT_TRUE(r.animation.warning.empty()) << r.animation.warning;
    } else {
      EXPECT_NE(r.animation.warning.find("too many frames"), std::string::npos)
          << r.animation.warning;
    }
  }
}

// A small file of many large frames (a "pixel bomb") decodes no further than
// the pixel cap: eight full 2048 x 2048 frames pass, the ninth is dropped.
TEST(DecodeGif, StopsAtThePixelCapHoweverSmallTheFile) {
  constexpr int kSide = kMaxGifSide;
  constexpr std::size_t kFull = kMaxGifPixels / (kSide * kSide);
  GifBuilder builder(kSide, kSide, kFour);
  // The bound is inclusive on purpose: kFull is 2^25 / 2^22 = 8, and the loop adds nine images.
  for (std::size_t i = 0; i <= kFull; ++i) builder.runImage(0, 0, kSide, kSide, 1);
  const auto bytes = builder.trailer().bytes();
  // Nine such frames stand for 37,748,736 pixels, so the file must stay tiny for the test to show
  // that its size does not limit the decoding.
  ASSERT_LT(bytes.size(), 100000u);
  const GifResult r = decode(bytes);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.animation.frames.size(), kFull);
  // The last pixel of the eighth frame shows that it was filled to its end.
  EXPECT_EQ(r.animation.frames.back().indices.back(), 1);
  EXPECT_NE(r.animation.warning.find("pixels in all"), std::string::npos) << r.animation.warning;
}

TEST(DecodeGif, OtherExtensionsAreSkipped) {
  const auto bytes =
      GifBuilder(1, 1, kFour).comment("made by hand").image(0, 0, 1, 1, {2}).trailer().bytes();
  const GifResult r = decode(bytes);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_FALSE(r.animation.frames[0].hasControl);
  EXPECT_EQ(r.animation.frames[0].indices[0], 2);
}

std::vector<std::uint8_t> readFile(const std::string& name) {
  std::ifstream in(std::string(GIF_TESTDATA) + "/" + name, std::ios::binary);
  // A file that cannot be opened reads as no bytes, which would pass for empty.gif; this check
  // tells the two apart. EXPECT is used because ASSERT needs a function returning void.
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

// Bad input gives an error value, or keeps the good frames before a broken
// one; never a crash (the tests run under AddressSanitizer).
TEST(DecodeGif, CorruptFilesGiveAnErrorOrKeepTheGoodFrames) {
  struct Case {
    const char* file;
    std::size_t framesKept;  // 0: the whole file is an error
    const char* says;        // giflib's words, or ours
  };
  // Frames are numbered from 0 in the warnings, so "frame 1" is the second. A missing trailer
  // counts as a break after the last good frame: that frame is kept, with a warning.
  const Case cases[] = {
      {"empty.gif", 0, "Failed to read"},
      {"not_a_gif.gif", 0, "not in GIF format"},
      {"header_only.gif", 0, "No screen descriptor"},
      {"huge_screen.gif", 0, "larger than 2048"},
      {"zero_screen.gif", 0, "empty"},
      {"frame_outside_screen.gif", 0, "outside the logical screen"},
      {"no_colour_table.gif", 0, "without a colour table"},
      {"index_past_palette.gif", 0, "outside the colour table"},
      {"truncated_image.gif", 0, "Failed to read"},
      {"second_frame_truncated.gif", 1, "frame 1 and after dropped"},
      {"second_frame_outside.gif", 1, "outside the logical screen"},
      {"no_trailer.gif", 1, "frame 1 and after dropped"},
  };
  for (const Case& c : cases) {
    const GifResult r = decode(readFile(c.file));
    // With no frame kept the text is looked for in the error, otherwise in the warning of an ok
    // result.
    if (c.framesKept == 0) {
      EXPECT_FALSE(r.ok()) << c.file;
      EXPECT_NE(r.error.find(c.says), std::string::npos) << c.file << ": " << r.error;
    } else {
      ASSERT_TRUE(r.ok()) << c.file << ": " << r.error;
      EXPECT_EQ(r.animation.frames.size(), c.framesKept) << c.file;
      EXPECT_NE(r.animation.warning.find(c.says), std::string::npos)
          << c.file << ": " << r.animation.warning;
    }
  }
}

}  // namespace
}  // namespace gif
