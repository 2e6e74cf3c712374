/*
 * Encodes frames of palette indices into an in-memory GIF by driving giflib's encoder in stream
 * order: screen, loop extension, then a control block and pixel rows for each frame. The encoder's
 * output reaches the result through a write callback. A giflib status of GIF_ERROR becomes an
 * exception, and a smart pointer closes the encoder when one is thrown.
 */
#include "pictures/gif_writer.h"

#include <gif_lib.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace pictures {

namespace {

// The byte array arrives as UserData, the first argument given to EGifOpen. Returning the full
// length tells giflib that nothing was cut short.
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
  // Declared before the owner so that it outlives it: closing the encoder still writes to this
  // array.
  QByteArray out;
  int error = 0;
  // Closed on every way out; the normal one closes it itself, to see errors.
  auto closer = [](GifFileType* g) {
    int ignored = 0;
    EGifCloseFile(g, &ignored);
  };
  std::unique_ptr<GifFileType, decltype(closer)> owner(EGifOpen(&out, appendToByteArray, &error),
                                                       closer);
  GifFileType* gif = owner.get();
  if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
  std::vector<GifColorType> colours;
  for (const QRgb c : palette) {
    colours.push_back({static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                       static_cast<GifByteType>(qBlue(c))});
  }
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (map == nullptr) throw std::runtime_error("the palette size is not a power of two");
  // Must precede the screen descriptor, because that call writes the version stamp.
  EGifSetGifVersion(gif, true);
  const int described = EGifPutScreenDesc(gif, width, height, 7, 0, map);
  // Freed before the status is checked, so a throw cannot leak the map.
  GifFreeMapObject(map);
  check(described, gif, "screen descriptor");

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
    // EGifPutLine wants a mutable row, and the frames are const. The indices must hold at least
    // width * height entries: at width 3, row 2 starts at index 6.
    std::vector<GifPixelType> row(static_cast<std::size_t>(f.width));
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x)
        row[x] = f.indices[static_cast<std::size_t>(y) * f.width + x];
      check(EGifPutLine(gif, row.data(), f.width), gif, "image data");
    }
  }
  // Released first so the closer cannot close it again; the error comes back through the int
  // because the handle is gone.
  if (EGifCloseFile(owner.release(), &error) == GIF_ERROR) {
    throw std::runtime_error(std::string("closing the GIF: ") + GifErrorString(error));
  }
  return out;
}

}  // namespace pictures
