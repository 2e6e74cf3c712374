#include "gif/decode.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace gif {
namespace {

// The cursor giflib reads through. `position` never passes the end of `bytes`, so the subtraction
// in readFromMemory() cannot wrap.
struct MemoryReader {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

// giflib's read callback. At the end of the data it returns fewer bytes than asked for, which
// giflib reports as a read error.
int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)),
                                 reader->bytes.size() - reader->position);
  if (n > 0) std::memcpy(out, reader->bytes.data() + reader->position, n);
  reader->position += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Colours become opaque: red 255, 0, 0 is 0xffff0000. A missing map gives an empty palette, which
// readImage() takes as "no table".
std::vector<Argb> toArgb(const ColorMapObject* map) {
  std::vector<Argb> palette;
  if (map == nullptr) return palette;
  palette.reserve(static_cast<std::size_t>(map->ColorCount));
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    palette.push_back(0xff000000u | (Argb{c.Red} << 16) | (Argb{c.Green} << 8) | c.Blue);
  }
  return palette;
}

// giflib has no text for codes it does not know and returns null for them.
std::string gifError(const GifFileType* gif) {
  const char* text = GifErrorString(gif->Error);
  return text != nullptr ? text : "unknown GIF error";
}

// What the graphic control extension before an image says about it.
struct Control {
  int delay = 0;
  Disposal disposal = Disposal::Unspecified;
  bool userInput = false;
  std::optional<std::uint8_t> transparentIndex;
};

// Decodes an image's LZW data, its sub-blocks' bytes joined, coded from
// `minCodeSize`-bit pixels, into `out`, whose size is the image's pixels;
// an error text, empty on success. Codes after the last pixel are not read,
// as giflib's line reader skips them. A code's string is the one written
// before it and the first pixel of the one after: the table keeps where in
// `out` that lies and how long it is, and a code is decoded by copying it
// from there, so that a long run costs a copy, not a walk along prefixes.
std::string decodeLzw(std::span<const std::uint8_t> data, int minCodeSize,
                      std::span<std::uint8_t> out) {
  if (minCodeSize < 1 || minCodeSize > 8) return "LZW code size outside 1 to 8";
  constexpr unsigned kCodes = 4096;         // 12 bits, the most a GIF code has
  std::array<std::uint32_t, kCodes> start;  // of the codes past the end code
  std::array<std::uint16_t, kCodes> length;
  const unsigned clear = 1u << minCodeSize, end = clear + 1;
  unsigned width = static_cast<unsigned>(minCodeSize) + 1, next = end + 1;
  bool afterClear = true;  // no previous string to extend
  std::size_t previousAt = 0, previousLength = 0;
  std::uint32_t bits = 0;  // the unread bits, the next code's lowest
  unsigned held = 0;
  std::size_t at = 0, written = 0;
  while (written < out.size()) {
    while (held < width) {
      if (at == data.size()) return "the image data end before its last pixel";
      bits |= std::uint32_t{data[at++]} << held;
      held += 8;
    }
    const unsigned code = bits & ((1u << width) - 1);
    bits >>= width;
    held -= width;
    if (code == clear) {
      width = static_cast<unsigned>(minCodeSize) + 1;
      next = end + 1;
      afterClear = true;
      continue;
    }
    if (code == end) return "the image data end before its last pixel";
    std::uint8_t* to = out.data() + written;
    if (afterClear) {
      if (code >= clear) return "the image data begin with a code not in the table";
      *to = static_cast<std::uint8_t>(code);
      afterClear = false;
      previousAt = written++;
      previousLength = 1;
      continue;
    }
    // The table gains the previous string and the first pixel of this one,
    // which is that new entry itself where the code is the next to come:
    // then its string begins where the previous one did, and its last
    // pixel is this string's first.
    if (code > next || (code == next && next == kCodes))
      return "a code in the image data that is not in the table";
    const bool isNew = code == next;
    if (next < kCodes) {
      start[next] = static_cast<std::uint32_t>(previousAt);
      length[next] = static_cast<std::uint16_t>(previousLength + 1);
      ++next;
      if (next == (1u << width) && width < 12) ++width;
    }
    // The string, cut where the image ends.
    std::size_t count = 1;
    if (code < clear) {
      *to = static_cast<std::uint8_t>(code);
    } else {
      const std::uint8_t* from = out.data() + start[code];
      count = std::min<std::size_t>(length[code], out.size() - written);
      if (isNew) {
        // It ends on its own first pixel: copied pixel by pixel, forwards.
        for (std::size_t k = 0; k < count; ++k) to[k] = from[k];
      } else {
        std::memcpy(to, from, count);
      }
    }
    previousAt = written;
    previousLength = code < clear ? 1 : length[code];
    written += count;
  }
  return {};
}

class Decoder {
 public:
  explicit Decoder(GifFileType* gif) : gif_(gif) {}

  // Reads records up to the trailer; returns an error text, empty on success.
  std::string readRecords(GifAnimation& out) {
    // The trailer is the one way to succeed. In a file cut off before it, the next read of a
    // record type fails and ends the loop with an error.
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return gifError(gif_);
      switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
          if (auto error = readImage(out); !error.empty()) return error;
          break;
        case EXTENSION_RECORD_TYPE:
          if (auto error = readExtension(out); !error.empty()) return error;
          break;
        case TERMINATE_RECORD_TYPE:
          return {};
        default:
          return "unknown record type";
      }
    }
  }

 private:
  std::string readImage(GifAnimation& out) {
    if (out.frames.size() == kMaxGifFrames) return "too many frames";
    if (DGifGetImageDesc(gif_) == GIF_ERROR) return gifError(gif_);
    const GifImageDesc& desc = gif_->Image;
    GifFrame frame;
    frame.rect = {desc.Left, desc.Top, desc.Width, desc.Height};
    const GifRect& r = frame.rect;
    if (r.width <= 0 || r.height <= 0 || r.left < 0 || r.top < 0 || r.left > out.width - r.width ||
        r.top > out.height - r.height) {
      return "frame rectangle outside the logical screen";
    }
    const std::size_t pixels =
        static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height);
    if (pixels > kMaxGifPixels - decodedPixels_) {
      return "the frames hold more than " + std::to_string(kMaxGifPixels) + " pixels in all";
    }
    decodedPixels_ += pixels;
    frame.localPalette = desc.ColorMap != nullptr;
    frame.palette = frame.localPalette ? toArgb(desc.ColorMap) : out.globalPalette;
    if (frame.palette.empty()) return "frame without a colour table";
    frame.interlaced = desc.Interlace;

    // giflib gathers the data; our decoder, several times quicker than
    // its line reader, decodes them (the dancer's 430,000 pixels are
    // decoded at every start).
    int minCodeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif_, &minCodeSize, &block) == GIF_ERROR) return gifError(gif_);
    lzwData_.clear();
    while (block != nullptr) {
      lzwData_.insert(lzwData_.end(), block + 1, block + 1 + block[0]);
      if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) return gifError(gif_);
    }
    frame.indices.resize(pixels);
    if (frame.interlaced) {
      // Decoded in the order of the four passes (every 8th row from 0,
      // every 8th from 4, every 4th from 2, every 2nd from 1), then put in
      // row order.
      std::vector<std::uint8_t> passes(pixels);
      if (auto error = decodeLzw(lzwData_, minCodeSize, passes); !error.empty()) return error;
      static constexpr int kStart[] = {0, 4, 2, 1};
      static constexpr int kStep[] = {8, 8, 4, 2};
      const auto width = static_cast<std::size_t>(r.width);
      const std::uint8_t* from = passes.data();
      for (int pass = 0; pass < 4; ++pass) {
        for (int row = kStart[pass]; row < r.height; row += kStep[pass], from += width)
          std::copy_n(from, width, frame.indices.data() + static_cast<std::size_t>(row) * width);
      }
    } else if (auto error = decodeLzw(lzwData_, minCodeSize, frame.indices); !error.empty()) {
      return error;
    }
    // A plain loop, which the compiler turns into vector instructions.
    std::uint8_t maxIndex = 0;
    for (const std::uint8_t i : frame.indices) maxIndex = std::max(maxIndex, i);
    if (maxIndex >= frame.palette.size()) return "pixel index outside the colour table";

    if (controlPending_) {
      frame.hasControl = true;
      frame.delay = control_.delay;
      frame.disposal = control_.disposal;
      frame.userInput = control_.userInput;
      frame.transparentIndex = control_.transparentIndex;
      controlPending_ = false;
    }
    if (loopPending_) {
      out.loopFrame = out.frames.size();
      loopPending_ = false;
    }
    out.frames.push_back(std::move(frame));
    return {};
  }

  std::string readExtension(GifAnimation& out) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return gifError(gif_);
    // block[0] is the number of data bytes after it; four are needed, as block[1] to block[4] are
    // read below.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
      Control c;
      const int packed = block[1];
      // A packed byte of 13 (binary 1101) gives method 3, no user input and a transparent index.
      const int method = (packed >> 2) & 7;  // 4 to 7 are reserved
      c.disposal = method <= 3 ? static_cast<Disposal>(method) : Disposal::Unspecified;
      c.userInput = (packed >> 1) & 1;
      // Low byte first: 44 and 1 make 300.
      c.delay = block[2] | (block[3] << 8);
      if (packed & 1) c.transparentIndex = block[4];
      control_ = c;
      controlPending_ = true;
    }
    // Decided before the loop below, which moves `block` on to the sub-blocks. The length is
    // tested first, so that the comparison stays within the block.
    const bool loopBlock = code == APPLICATION_EXT_FUNC_CODE && block != nullptr &&
                           block[0] == 11 &&
                           (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                            std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
    // Runs until giflib returns null at the end of the extension, whatever its kind, so that the
    // next record is read from the right place.
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return gifError(gif_);
      // The first loop count wins; a later loop extension changes neither the count nor the frame.
      if (loopBlock && block != nullptr && block[0] >= 3 && (block[1] & 7) == 1 && !out.loopCount) {
        out.loopCount = block[2] | (block[3] << 8);
        loopPending_ = true;
      }
    }
    return {};
  }

 public:
  // True while a loop extension waits for the frame that carries it.
  bool loopPending() const { return loopPending_; }

 private:
  GifFileType* gif_;
  Control control_;  // the last graphic control extension, while controlPending_
  bool controlPending_ = false;
  bool loopPending_ = false;
  std::size_t decodedPixels_ = 0;      // of the frames so far, at most kMaxGifPixels
  std::vector<std::uint8_t> lzwData_;  // an image's data, its sub-blocks joined
};

}  // namespace

GifResult decodeGif(std::span<const std::uint8_t> bytes) {
  GifResult result;
  MemoryReader reader{bytes};
  int openError = 0;
  // Opening already reads the header and the logical screen. `reader` is declared before `gif` and
  // so outlives it, as giflib keeps a pointer to it.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readFromMemory, &openError));
  if (!gif) {
    const char* text = GifErrorString(openError);
    result.error = text != nullptr ? text : "not a GIF file";
    return result;
  }
  GifAnimation& out = result.animation;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  if (out.width <= 0 || out.height <= 0 || out.width > kMaxGifSide || out.height > kMaxGifSide) {
    result.error = "logical screen of " + std::to_string(out.width) + " x " +
                   std::to_string(out.height) + " is empty or larger than " +
                   std::to_string(kMaxGifSide) + " x " + std::to_string(kMaxGifSide);
    return result;
  }
  out.globalPalette = toArgb(gif->SColorMap);
  out.backgroundIndex = gif->SBackGroundColor;

  Decoder decoder(gif.get());
  const std::string error = decoder.readRecords(out);
  // Still pending also when the image after the extension failed to decode.
  if (decoder.loopPending()) {
    out.loopCount.reset();  // a loop extension with no frame after it starts nothing
    out.loopFrame = 0;
  }
  if (out.frames.empty()) {
    result.error = error.empty() ? "no frame in the file" : error;
  } else if (!error.empty()) {
    // The number of frames kept is also the zero-based index of the first one lost: with 3 kept,
    // the text says "frame 3 and after".
    out.warning = "frame " + std::to_string(out.frames.size()) + " and after dropped: " + error;
  }
  return result;
}

}  // namespace gif
