// Writes animated GIF89a files through giflib: the dancer asset and the
// recorder's show. Callers hand in palette indices; nothing here quantizes.
#pragma once

#include <QByteArray>
#include <QRgb>
#include <cstdint>
#include <vector>

namespace pictures {

struct GifFrameOut {
  int left, top, width, height;
  int delay;  // hundredths of a second
  std::vector<std::uint8_t> indices;
};

// GIF89a: logical screen, a global colour table of 2^k entries (colour
// resolution 7 bits, unsorted, background 0, aspect byte 0), the NETSCAPE2.0
// loop extension with loop count 0, then per frame a graphic control
// extension (disposal 1, transparency on with `transparentIndex`) and the
// image without local colour table or interlacing. Throws std::runtime_error
// if giflib fails or the palette's size is not a power of two.
QByteArray writeGif(int width, int height, const std::vector<QRgb>& palette, int transparentIndex,
                    const std::vector<GifFrameOut>& frames);

}  // namespace pictures
