#include "tools/make_assets/writers.h"

#include <gif_lib.h>

#include <stdexcept>
#include <string>

namespace assets {

const std::array<QRgb, 16> kVgaPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

namespace {

void put16(QByteArray& out, std::uint32_t v) {
  out.append(static_cast<char>(v & 0xff));
  out.append(static_cast<char>((v >> 8) & 0xff));
}
void put32(QByteArray& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

int rowBytes(int width, int bitsPerPixel) {
  return (width * bitsPerPixel + 31) / 32 * 4;
}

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
  const int imageBytes = 40 + 16 * 4 + static_cast<int>(colour.size() + mask.size());
  QByteArray out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon
  put16(out, 1);  // one image
  out.append(static_cast<char>(picture.width));
  out.append(static_cast<char>(picture.height));
  out.append(static_cast<char>(16));  // colours
  out.append('\0');
  put16(out, 1);  // planes
  put16(out, 4);  // bits per pixel
  put32(out, static_cast<std::uint32_t>(imageBytes));
  put32(out, 6 + 16);
  // The image's own header counts the colour bitmap and the mask: twice the height.
  putInfoHeader(out, picture.width, 2 * picture.height, 4,
                static_cast<int>(colour.size() + mask.size()), 0);
  putVgaPalette(out);
  return out + colour + mask;
}

namespace {

int appendToByteArray(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

void check(int status, GifFileType* gif, const char* what) {
  if (status == GIF_ERROR) {
    throw std::runtime_error(std::string(what) + ": " + GifErrorString(gif->Error));
  }
}

}  // namespace

QByteArray writeGif(int width, int height, const std::vector<QRgb>& palette, int transparentIndex,
                    const std::vector<GifFrameOut>& frames) {
  QByteArray out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendToByteArray, &error);
  if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
  std::vector<GifColorType> colours;
  for (const QRgb c : palette) {
    colours.push_back({static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                       static_cast<GifByteType>(qBlue(c))});
  }
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (map == nullptr) throw std::runtime_error("the palette size is not a power of two");
  EGifSetGifVersion(gif, true);
  check(EGifPutScreenDesc(gif, width, height, 7, 0, map), gif, "screen descriptor");
  GifFreeMapObject(map);

  check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif, "loop extension");
  check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), gif, "loop extension");
  const GifByteType loop[3] = {1, 0, 0};  // sub-block 1: loop count 0, without end
  check(EGifPutExtensionBlock(gif, 3, loop), gif, "loop extension");
  check(EGifPutExtensionTrailer(gif), gif, "loop extension");

  for (const GifFrameOut& f : frames) {
    const GifByteType control[4] = {(1 << 2) | 1,  // disposal 1, no user input, transparency
                                    static_cast<GifByteType>(f.delay & 0xff),
                                    static_cast<GifByteType>(f.delay >> 8),
                                    static_cast<GifByteType>(transparentIndex)};
    check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), gif, "control extension");
    check(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr), gif, "image");
    std::vector<GifPixelType> row(static_cast<std::size_t>(f.width));
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x)
        row[x] = f.indices[static_cast<std::size_t>(y) * f.width + x];
      check(EGifPutLine(gif, row.data(), f.width), gif, "image data");
    }
  }
  if (EGifCloseFile(gif, &error) == GIF_ERROR) {
    throw std::runtime_error(std::string("closing the GIF: ") + GifErrorString(error));
  }
  return out;
}

}  // namespace assets
