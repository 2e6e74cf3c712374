// Writers for the picture formats Qt cannot write as we need them: 4-bit and
// 24-bit uncompressed BMP with a 40-byte information header, and a 4-bit ICO.
// Each returns the file's bytes.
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

}  // namespace assets
