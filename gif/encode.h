// Writes animated GIF89a files through giflib: the dancer asset and the
// recorder's show. Callers hand in palette indices; nothing here quantizes.
// No Qt. Errors are values: nothing here throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gif/decode.h"

namespace gif {

// A GIF stores each side in 16 bits.
inline constexpr int kMaxEncodedSide = 65535;

struct GifFrameOut {
  int left, top, width, height;
  int delay;                          // hundredths of a second
  std::vector<std::uint8_t> indices;  // width * height, row by row
};

struct EncodeResult {
  std::vector<std::uint8_t> bytes;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// GIF89a: logical screen, a global colour table of 2^k entries (colour
// resolution 7 bits, unsorted, background 0, aspect byte 0), the NETSCAPE2.0
// loop extension with loop count 0, then per frame a graphic control
// extension (disposal 1, transparency on with `transparentIndex`) and the
// image without local colour table or interlacing. The palette's alpha is
// ignored. Fails, with no bytes, if a side of the screen is outside 1 to
// kMaxEncodedSide, the palette's size is not a power of two from 2 to 256,
// the transparent index is not in it, a frame's indices do not fill its
// rectangle, the rectangle leaves the screen, a delay does not fit 16 bits,
// or giflib fails.
EncodeResult encodeGif(int width, int height, const std::vector<Argb>& palette,
                       int transparentIndex, const std::vector<GifFrameOut>& frames);

}  // namespace gif
