// GIF decoding into a frame list: each frame's rectangle, palette indices,
// timing, disposal and transparency, and the loop extension. Built on giflib;
// no Qt. Callers: the composition (compose.h) and the show's embedded dancer.
// Safe on hostile input: sizes are capped and every rectangle is checked, so
// a corrupt file gives an error value, never a crash or a huge allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gif {

// The largest logical screen decoded: plenty for a picture in a small window,
// and with the frame caps it bounds every allocation (a frame lies inside the
// screen): at most kMaxGifPixels palette indices, one byte each, in all.
inline constexpr int kMaxGifSide = 2048;
inline constexpr std::size_t kMaxGifFrames = 4096;
inline constexpr std::size_t kMaxGifPixels = std::size_t{1} << 25;  // eight full 2048 x 2048 frames

enum class Disposal : std::uint8_t {
  Unspecified = 0,  // drawn as Leave
  Leave = 1,
  Background = 2,  // the frame's rectangle is cleared to transparent after its turn
  Previous = 3,    // the canvas under the rectangle is restored after its turn
};

// 0xAARRGGBB, fully opaque for palette colours.
using Argb = std::uint32_t;

struct GifRect {
  int left = 0, top = 0, width = 0, height = 0;
};

struct GifFrame {
  GifRect rect;
  bool hasControl = false;  // a graphic control extension came before the image
  int delay = 0;            // hundredths of a second, 0 without a control extension
  Disposal disposal = Disposal::Unspecified;
  bool userInput = false;
  std::optional<std::uint8_t> transparentIndex;
  bool interlaced = false;  // indices below are in row order all the same
  bool localPalette = false;
  std::vector<Argb> palette;          // the palette in force: local, else global
  std::vector<std::uint8_t> indices;  // rect.width * rect.height, row by row
};

struct GifAnimation {
  int width = 0, height = 0;  // the logical screen
  std::vector<Argb> globalPalette;
  int backgroundIndex = 0;
  std::vector<GifFrame> frames;
  // The first NETSCAPE2.0 (or ANIMEXTS1.0) loop extension: its count (0 for
  // without end) and the frame that follows it, which it makes the loop start.
  std::optional<int> loopCount;
  std::size_t loopFrame = 0;
  // Set when a frame after the first was broken: the frames before it are
  // kept and this says what was wrong with the rest.
  std::string warning;
};

struct GifResult {
  GifAnimation animation;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Decodes a whole GIF held in memory. Fails when the header, the screen
// descriptor or the first frame is unreadable, or when the file has no frame.
// A frame is broken if its rectangle is empty or reaches outside the logical
// screen, it has no palette, a pixel indexes past its palette, its data is
// truncated or corrupt, or it would take the frames past kMaxGifFrames or
// kMaxGifPixels; decoding stops at a broken frame.
GifResult decodeGif(std::span<const std::uint8_t> bytes);

}  // namespace gif
