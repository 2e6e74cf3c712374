#include "gif/encode.h"

#include <gif_lib.h>

#include <memory>

namespace gif {
namespace {

int appendToBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    EGifCloseFile(gif, &ignored);
  }
};

std::string failed(const char* what, int error) {
  const char* text = GifErrorString(error);
  return std::string(what) + ": " + (text != nullptr ? text : "unknown GIF error");
}

}  // namespace

EncodeResult encodeGif(int width, int height, const std::vector<Argb>& palette,
                       int transparentIndex, const std::vector<GifFrameOut>& frames) {
  EncodeResult result;
  // giflib writes whatever it is given: a side beyond 16 bits, a palette
  // of 512 or a frame outside the screen would make a corrupt file.
  if (width < 1 || width > kMaxEncodedSide || height < 1 || height > kMaxEncodedSide) {
    result.error = "a logical screen of " + std::to_string(width) + " x " + std::to_string(height) +
                   ": each side must be 1 to 65535";
    return result;
  }
  if (palette.size() < 2 || palette.size() > 256 || (palette.size() & (palette.size() - 1)) != 0) {
    result.error = "a palette of " + std::to_string(palette.size()) +
                   " colours: the size must be a power of two from 2 to 256";
    return result;
  }
  if (transparentIndex < 0 || static_cast<std::size_t>(transparentIndex) >= palette.size()) {
    result.error = "the transparent index is outside the palette";
    return result;
  }
  for (const GifFrameOut& f : frames) {
    if (f.width <= 0 || f.height <= 0 ||
        f.indices.size() != static_cast<std::size_t>(f.width) * f.height) {
      result.error = "a frame's pixels do not fill its rectangle";
      return result;
    }
    if (f.left < 0 || f.top < 0 || f.left > width - f.width || f.top > height - f.height) {
      result.error = "a frame's rectangle lies outside the logical screen";
      return result;
    }
    if (f.delay < 0 || f.delay > 0xffff) {
      result.error = "a frame's delay is outside 0 to 65535";
      return result;
    }
  }
  std::vector<GifColorType> colours;
  for (const Argb c : palette) {
    colours.push_back({static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                       static_cast<GifByteType>(c)});
  }
  std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> map(
      GifMakeMapObject(static_cast<int>(colours.size()), colours.data()), &GifFreeMapObject);
  if (!map) {
    result.error = "out of memory for the palette";
    return result;
  }

  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> owner(EGifOpen(&result.bytes, appendToBytes, &error));
  GifFileType* gif = owner.get();
  if (gif == nullptr) {
    result.error = failed("opening the GIF", error);
    return result;
  }
  // Every giflib call is checked; on the first failure the bytes are dropped.
  auto put = [&](int status, const char* what) {
    if (status != GIF_ERROR) return true;
    result.error = failed(what, gif->Error);
    result.bytes.clear();
    return false;
  };
  EGifSetGifVersion(gif, true);
  const GifByteType loop[3] = {1, 0, 0};  // sub-block 1: loop count 0, without end
  if (!put(EGifPutScreenDesc(gif, width, height, 7, 0, map.get()), "screen descriptor") ||
      !put(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "loop extension") ||
      !put(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), "loop extension") ||
      !put(EGifPutExtensionBlock(gif, 3, loop), "loop extension") ||
      !put(EGifPutExtensionTrailer(gif), "loop extension")) {
    return result;
  }
  std::vector<GifPixelType> row;
  for (const GifFrameOut& f : frames) {
    const GifByteType control[4] = {(1 << 2) | 1,  // disposal 1, no user input, transparency
                                    static_cast<GifByteType>(f.delay & 0xff),
                                    static_cast<GifByteType>(f.delay >> 8),
                                    static_cast<GifByteType>(transparentIndex)};
    if (!put(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), "control extension") ||
        !put(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr), "image")) {
      return result;
    }
    for (int y = 0; y < f.height; ++y) {
      const auto* from = f.indices.data() + static_cast<std::size_t>(y) * f.width;
      row.assign(from, from + f.width);
      if (!put(EGifPutLine(gif, row.data(), f.width), "image data")) return result;
    }
  }
  // The normal way out closes the file itself, to see the trailer's errors.
  if (EGifCloseFile(owner.release(), &error) == GIF_ERROR) {
    result.error = failed("closing the GIF", error);
    result.bytes.clear();
  }
  return result;
}

}  // namespace gif
