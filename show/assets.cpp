/*
 * Maps each asset to a resource path and format name, reads its bytes whole and decodes them by
 * one of two routes. loadImage passes still pictures to Qt's reader, while loadDancer passes the
 * animation to decodeDancer. Both report failure as error text that names the picture.
 */
#include "show/assets.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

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

}  // namespace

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
  // The buffer works on `bytes` in place and the reader on the buffer, so both must outlive
  // read().
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, e.format);
  QImage image = reader.read();
  if (image.isNull()) {
    return {{},
            std::string("embedded picture ") + e.path +
                " cannot be read: " + reader.errorString().toStdString()};
  }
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

gif::GifResult loadDancer() {
  const QByteArray bytes = assetBytes(Asset::Dancer);
  return decodeDancer(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size())));
}

}  // namespace show
