// Writers for the picture formats Qt cannot write as we need them: 4-bit and
// 24-bit uncompressed BMP with a 40-byte information header, a 4-bit ICO, and
// the dancer's GIF89a through giflib. Each returns the file's bytes.
#pragma once

#include <QByteArray>
#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

namespace assets {

// The standard 16-colour palette in its usual index order.
extern const std::array<QRgb, 16> kVgaPalette;

// A picture of palette indices 0..15, row by row from the top.
struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> indices;

  std::uint8_t& at(int x, int y) { return indices[static_cast<std::size_t>(y) * width + x]; }
};

QByteArray writeBmp4(const IndexedPicture& picture);
QByteArray writeBmp24(const QImage& image);           // the image's RGB, alpha ignored
QByteArray writeIco4(const IndexedPicture& picture);  // one fully opaque image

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
// if giflib fails.
QByteArray writeGif(int width, int height, const std::vector<QRgb>& palette, int transparentIndex,
                    const std::vector<GifFrameOut>& frames);

}  // namespace assets
