#include "show/assets.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cstring>

namespace show {
namespace {

struct Entry {
  const char* path;
  const char* format;
};

Entry entry(Asset asset) {
  switch (asset) {
    case Asset::SpGreen:
      return {":/pictures/sp_green.bmp", "bmp"};
    case Asset::SpRed:
      return {":/pictures/sp_red.bmp", "bmp"};
    case Asset::Puck:
      return {":/pictures/puck.bmp", "bmp"};
    case Asset::MainIcon:
      return {":/pictures/mainicon.ico", "ico"};
    case Asset::Dancer:
      return {":/pictures/dancer.gif", "gif"};
  }
  return {"", ""};
}

std::uint32_t littleEndian(const QByteArray& b, qsizetype at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

// Reads `bytes` as `format` with the built-in reader alone: Qt otherwise
// asks every image plugin whether it knows the format, which loads them all
// (and libjpeg) at every start. The error says what failed.
QImage readBuiltIn(QByteArray bytes, const char* format, std::string* error) {
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  QImage image = reader.read();
  if (image.isNull()) *error = reader.errorString().toStdString();
  return image;
}

}  // namespace

QImage decodeIcon(const QByteArray& ico, std::string* error) {
  // The icon directory (6 bytes), its first entry (16), and the entry's
  // image: a BMP without the file header whose height counts the colour
  // rows and the transparency mask's rows, the mask after the colours.
  const auto fail = [error](std::string why) {
    *error = std::move(why);
    return QImage();
  };
  if (ico.size() < 22 || littleEndian(ico, 0, 2) != 0 || littleEndian(ico, 2, 2) != 1 ||
      littleEndian(ico, 4, 2) == 0)
    return fail("not an icon");
  const std::uint32_t size = littleEndian(ico, 14, 4), offset = littleEndian(ico, 18, 4);
  if (offset > static_cast<std::uint32_t>(ico.size()) || size > ico.size() - offset || size < 40)
    return fail("its image lies outside the file");
  QByteArray dib = ico.mid(offset, size);
  const std::uint32_t headerSize = littleEndian(dib, 0, 4);
  const auto width = static_cast<std::int32_t>(littleEndian(dib, 4, 4));
  const auto height = static_cast<std::int32_t>(littleEndian(dib, 8, 4)) / 2;
  const std::uint32_t bits = littleEndian(dib, 14, 2), compression = littleEndian(dib, 16, 4);
  if (headerSize != 40 || width <= 0 || width > 256 || height <= 0 || height > 256 ||
      compression != 0 || (bits != 1 && bits != 4 && bits != 8))
    return fail("only uncompressed icons of 1, 4 or 8 bits are read");
  // The colours alone, as the built-in reader takes them.
  const std::int32_t colourRows = height;
  std::memcpy(dib.data() + 8, &colourRows, 4);
  QImage image = readBuiltIn(dib, "dib", error);
  if (image.isNull()) return image;
  // The mask: one bit a pixel, rows of whole 32-bit words, bottom row first;
  // a set bit is a transparent pixel.
  std::uint32_t colours = littleEndian(dib, 32, 4);
  if (colours == 0) colours = 1u << bits;
  const std::size_t colourRowBytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  const std::size_t maskRowBytes = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  const std::size_t maskAt = 40 + 4 * std::size_t{colours} + colourRowBytes * height;
  if (maskAt + maskRowBytes * height > static_cast<std::size_t>(dib.size()))
    return fail("its transparency mask is cut short");
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    const auto* mask = reinterpret_cast<const std::uint8_t*>(dib.constData()) + maskAt +
                       maskRowBytes * static_cast<std::size_t>(height - 1 - y);
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if ((mask[x / 8] >> (7 - x % 8) & 1) != 0) row[x] = 0;
    }
  }
  return image;
}

QByteArray assetBytes(Asset asset) {
  QFile file(entry(asset).path);
  // A file that cannot be opened and an empty one look the same to callers: no bytes.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

LoadedImage loadImage(Asset asset) {
  const Entry e = entry(asset);
  QByteArray bytes = assetBytes(asset);
  if (bytes.isEmpty()) return {{}, std::string("embedded picture ") + e.path + " is missing"};
  std::string error;
  QImage image = asset == Asset::MainIcon ? decodeIcon(bytes, &error)
                                          : readBuiltIn(std::move(bytes), e.format, &error);
  if (image.isNull())
    return {{}, std::string("embedded picture ") + e.path + " cannot be read: " + error};
  return {std::move(image), {}};
}

gif::GifResult decodeDancer(std::span<const std::uint8_t> bytes) {
  gif::GifResult result = gif::decodeGif(bytes);
  // Any damage, even one the decoder could play around, is a broken build.
  if (result.ok() && !result.animation.warning.empty()) result.error = result.animation.warning;
  // Comes after the warning has become an error, so that a dropped frame's message gets this
  // prefix too.
  if (!result.ok()) result.error = "embedded picture :/pictures/dancer.gif: " + result.error;
  return result;
}

gif::GifResult decodeDancer(const QByteArray& bytes) {
  return decodeDancer(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size())));
}

gif::GifResult loadDancer() {
  return decodeDancer(assetBytes(Asset::Dancer));
}

}  // namespace show
