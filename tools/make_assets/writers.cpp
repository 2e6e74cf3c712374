/*
 * Turns pictures into the bytes of BMP and ICO files, held in memory. Each writer first builds its
 * pixel rows, because the headers state sizes that depend on them, then appends headers, palette
 * if there is one, and pixels in file order. The small helpers fix what the formats share:
 * little-endian numbers, rows padded to four bytes, and the bottom row first.
 */
#include "make_assets/writers.h"

namespace assets {

// The position is the index stored in the pixels and named by the Vga enum, so the order must not
// change.
const std::array<QRgb, 16> kVgaPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

namespace {

// Low byte first; bits above the sixteenth are dropped. 3780 is 0x0EC4 and becomes C4 0E.
void put16(QByteArray& out, std::uint32_t v) {
  out.append(static_cast<char>(v & 0xff));
  out.append(static_cast<char>((v >> 8) & 0xff));
}
void put32(QByteArray& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// Rounds a row up to whole groups of four bytes: 10 pixels of 4 bits take 5 bytes and are stored
// in 8.
int rowBytes(int width, int bitsPerPixel) {
  return (width * bitsPerPixel + 31) / 32 * 4;
}

// Writes 40 bytes. The positive height tells readers that the bottom row comes first, which the
// pixel loops must keep to.
void putInfoHeader(QByteArray& out, int width, int height, int bitsPerPixel, int imageBytes,
                   int colours) {
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(width));
  put32(out, static_cast<std::uint32_t>(height));
  put16(out, 1);  // planes
  put16(out, static_cast<std::uint32_t>(bitsPerPixel));
  put32(out, 0);  // BI_RGB: uncompressed
  put32(out, static_cast<std::uint32_t>(imageBytes));
  put32(out, 3780);  // 96 dots per inch, in dots per metre
  put32(out, 3780);
  // Zero stands for the full number the depth allows: 16 at 4 bits, no palette at 24.
  put32(out, static_cast<std::uint32_t>(colours));
  put32(out, 0);
}

void putVgaPalette(QByteArray& out) {
  for (const QRgb c : kVgaPalette) {
    out.append(static_cast<char>(qBlue(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qRed(c)));
    out.append('\0');
  }
}

// Rows bottom-up, two pixels a byte, the left one in the high nibble.
QByteArray pixels4(const IndexedPicture& p) {
  QByteArray out;
  const int stride = rowBytes(p.width, 4);
  for (int y = p.height - 1; y >= 0; --y) {
    QByteArray row(stride, '\0');
    for (int x = 0; x < p.width; ++x) {
      const auto v = p.indices[static_cast<std::size_t>(y) * p.width + x];
      // Indices must be below 16, or an odd pixel would spill into its left neighbour's half. The
      // pair 2, 15 becomes 0x2F.
      row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 == 0 ? v << 4 : v));
    }
    out += row;
  }
  return out;
}

void fileHeader(QByteArray& out, std::uint32_t size, std::uint32_t pixelOffset) {
  out += "BM";
  put32(out, size);
  put32(out, 0);
  put32(out, pixelOffset);
}

}  // namespace

QByteArray writeBmp4(const IndexedPicture& picture) {
  const QByteArray pixels = pixels4(picture);
  QByteArray out;
  // File header, info header and palette make 118 bytes; a 10 x 60 paddle adds 60 rows of 8, so
  // its file has 598.
  const std::uint32_t offset = 14 + 40 + 16 * 4;
  fileHeader(out, offset + static_cast<std::uint32_t>(pixels.size()), offset);
  putInfoHeader(out, picture.width, picture.height, 4, static_cast<int>(pixels.size()), 16);
  putVgaPalette(out);
  return out + pixels;
}

QByteArray writeBmp24(const QImage& image) {
  const int stride = rowBytes(image.width(), 24);
  QByteArray pixels;
  for (int y = image.height() - 1; y >= 0; --y) {
    QByteArray row(stride, '\0');
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      row[3 * x] = static_cast<char>(qBlue(c));
      row[3 * x + 1] = static_cast<char>(qGreen(c));
      row[3 * x + 2] = static_cast<char>(qRed(c));
    }
    pixels += row;
  }
  QByteArray out;
  const std::uint32_t offset = 14 + 40;
  fileHeader(out, offset + static_cast<std::uint32_t>(pixels.size()), offset);
  putInfoHeader(out, image.width(), image.height(), 24, static_cast<int>(pixels.size()), 0);
  return out + pixels;
}

QByteArray writeIco4(const IndexedPicture& picture) {
  const QByteArray colour = pixels4(picture);
  const int maskStride = rowBytes(picture.width, 1);
  const QByteArray mask(maskStride * picture.height, '\0');  // 0: opaque everywhere
  // For the 32 x 32 icon: 40 + 64 + 512 of colour + 128 of mask = 744.
  const int imageBytes = 40 + 16 * 4 + static_cast<int>(colour.size() + mask.size());
  QByteArray out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon
  put16(out, 1);  // one image
  // One byte for each side, so sizes up to 255 fit as they are.
  out.append(static_cast<char>(picture.width));
  out.append(static_cast<char>(picture.height));
  out.append(static_cast<char>(16));  // colours
  out.append('\0');
  put16(out, 1);  // planes
  put16(out, 4);  // bits per pixel
  put32(out, static_cast<std::uint32_t>(imageBytes));
  // The image starts right after the 6-byte directory and its single 16-byte entry.
  put32(out, 6 + 16);
  // The image's own header counts the colour bitmap and the mask: twice the height.
  putInfoHeader(out, picture.width, 2 * picture.height, 4,
                static_cast<int>(colour.size() + mask.size()), 0);
  putVgaPalette(out);
  return out + colour + mask;
}

}  // namespace assets
