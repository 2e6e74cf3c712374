#include "gif/encode.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>

namespace gif {
namespace {

bool powerOfTwoPalette(std::size_t size) {
  return size >= 2 && size <= 256 && (size & (size - 1)) == 0;
}

// giflib's colour map of `palette`; null where its memory could not be had.
ColorMapObject* mapOf(const std::vector<Argb>& palette) {
  std::vector<GifColorType> colours;
  for (const Argb c : palette) {
    colours.push_back({static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                       static_cast<GifByteType>(c)});
  }
  return GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}

// The bits of a table of `size` entries, as the image data's code size:
// at least 2.
int bitsOf(std::size_t size) {
  int bits = 2;
  while ((std::size_t{1} << bits) < size) ++bits;
  return bits;
}

// GifErrorString gives null for a code it does not know, and a std::string must not be built from
// null.
std::string failed(const char* what, int error) {
  const char* text = GifErrorString(error);
  return std::string(what) + ": " + (text != nullptr ? text : "unknown GIF error");
}

// GIF's LZW coding of one image, as giflib's encoder does it (a string not
// in the table sends its prefix's code and enters the table as the next
// code, or at 4095 codes the table begins anew; the code width grows as
// giflib grows it), but where a pixel is free, either its index or the
// transparent one continues the string being coded: the index where it
// does, else the transparent one where that does, else the index.
class LzwCoder {
 public:
  // The image's data: the codes packed from the low bits, as one byte
  // stream (the caller cuts it into sub-blocks). `mask`: an index beyond
  // the table is taken modulo its size, as giflib takes it. REQUIRES: every
  // index so taken, and `transparent`, below 2^codeSize.
  const std::vector<std::uint8_t>& code(const GifFrameOut& f, int codeSize, std::uint8_t mask,
                                        std::uint8_t transparent);

 private:
  void put(int code);
  void clearTable();
  // The code of `string` (prefix code << 8 | index) plus one, or 0 where
  // it is not in the table; `slot`, where given, is where it is or would go.
  std::uint16_t find(std::uint32_t string, std::size_t* slot = nullptr) const;

  // The table: open addressing, twice as many slots as codes, so that it
  // stays in the processor's cache. A free slot's key is kNone.
  static constexpr std::size_t kSlots = 8192;
  static constexpr std::uint32_t kNone = 0xffffffffu;
  std::vector<std::uint32_t> keys_ = std::vector<std::uint32_t>(kSlots, kNone);
  std::vector<std::uint16_t> codes_ = std::vector<std::uint16_t>(kSlots);
  // runs_[s][k - 2]: the code of k times index s, for each k from 2 on
  // that the table holds.
  std::array<std::vector<std::uint16_t>, 256> runs_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t pending_ = 0;  // bits not yet in bytes_, from the low end
  int pendingBits_ = 0, bits_ = 0, next_ = 0, limit_ = 0;
};

void LzwCoder::clearTable() {
  std::fill(keys_.begin(), keys_.end(), kNone);
  for (std::vector<std::uint16_t>& run : runs_) run.clear();
}

std::uint16_t LzwCoder::find(std::uint32_t string, std::size_t* slot) const {
  std::size_t at = (string * 2654435761u) >> 19 & (kSlots - 1);
  while (keys_[at] != kNone && keys_[at] != string) at = (at + 1) & (kSlots - 1);
  if (slot != nullptr) *slot = at;
  return keys_[at] == string ? codes_[at] : std::uint16_t{0};
}

void LzwCoder::put(int code) {
  pending_ |= static_cast<std::uint64_t>(code) << pendingBits_;
  pendingBits_ += bits_;
  while (pendingBits_ >= 8) {
    bytes_.push_back(static_cast<std::uint8_t>(pending_));
    pending_ >>= 8;
    pendingBits_ -= 8;
  }
  // As giflib: wider once the next code would not fit, up to 12 bits.
  if (next_ >= limit_ && bits_ < 12) limit_ = 1 << ++bits_;
}

const std::vector<std::uint8_t>& LzwCoder::code(const GifFrameOut& f, int codeSize,
                                                std::uint8_t mask, std::uint8_t transparent) {
  constexpr int kMaxCode = 4095;
  const int clear = 1 << codeSize, first = clear + 2;
  const auto start = [&] {
    clearTable();
    next_ = first;
    bits_ = codeSize + 1;
    limit_ = 1 << bits_;
  };
  // `string` sent, and `key` (it and the pixel after it) entered as the
  // next code at `slot`, where find put it; or, the table full, the table
  // begun anew. Whether it was entered.
  const auto send = [&](std::uint32_t string, std::uint32_t key, std::size_t slot) {
    put(static_cast<int>(string));
    if (next_ >= kMaxCode) {
      put(clear);
      start();
      return false;
    }
    keys_[slot] = key;
    codes_[slot] = static_cast<std::uint16_t>(next_ + 1);
    ++next_;
    return true;
  };
  bytes_.clear();
  pending_ = 0;
  pendingBits_ = 0;
  start();
  put(clear);
  const std::vector<std::uint8_t>& pixels = f.indices;
  const bool anyFree = !f.free.empty();
  const std::size_t n = pixels.size();
  std::uint32_t string = pixels[0] & mask;
  // Where the string is `runLength` of `runOf` (0: it is not one index
  // only), more of it are followed along runs_ rather than looked up one
  // by one: most of a recording's pixels lie in long runs. The codes sent
  // are the same.
  std::uint8_t runOf = static_cast<std::uint8_t>(string);
  std::size_t runLength = 1;
  for (std::size_t i = 1; i < n; ++i) {
    std::uint8_t pixel = pixels[i] & mask;
    if (!anyFree && runLength > 0 && pixel == runOf) {
      std::size_t end = i + 1;
      while (end < n && (pixels[end] & mask) == pixel) ++end;
      std::size_t left = end - i;
      std::vector<std::uint16_t>& run = runs_[pixel];
      while (runLength + left > run.size() + 1) {
        // The longest run in the table, and one more: not in it.
        left -= run.size() + 1 - runLength;
        string = run.empty() ? pixel : run.back();
        const std::uint32_t key = string << 8 | pixel;
        std::size_t slot = 0;
        find(key, &slot);
        if (send(string, key, slot)) run.push_back(static_cast<std::uint16_t>(next_ - 1));
        runLength = 1;
        --left;
      }
      runLength += left;
      string = runLength == 1 ? pixel : run[runLength - 2];
      i = end - 1;
      continue;
    }
    std::uint32_t key = string << 8 | pixel;
    std::size_t slot = 0;
    std::uint16_t found = find(key, &slot);
    if (found == 0 && anyFree && f.free[i]) {
      const std::uint32_t other = string << 8 | transparent;
      if (const std::uint16_t code = find(other); code != 0) {
        pixel = transparent;
        found = code;
      }
    }
    if (found != 0) {
      string = found - 1u;
      runLength = 0;
      continue;
    }
    send(string, key, slot);
    string = pixel;
    runOf = pixel;
    runLength = 1;
  }
  put(static_cast<int>(string));
  put(clear + 1);  // the end of the data
  if (pendingBits_ > 0) bytes_.push_back(static_cast<std::uint8_t>(pending_));
  return bytes_;
}

}  // namespace

struct GifWriter::Giflib {
  GifFileType* file = nullptr;
  int transparentIndex = 0;
  LzwCoder coder;
  std::vector<std::uint8_t> image, other;  // one image's bytes, as written; another

  // The transparent index `f` is coded with: its own, else the writer's.
  int transparentOf(const GifFrameOut& f) const {
    return f.transparentIndex >= 0 ? f.transparentIndex : transparentIndex;
  }

  ~Giflib() {
    // Null when opening failed or when finish() has already closed the file.
    if (file != nullptr) {
      int ignored = 0;
      EGifCloseFile(file, &ignored);
    }
  }
};

GifWriter::GifWriter() = default;

GifWriter::~GifWriter() {
  // An unfinished file stays unfinished: what giflib writes as it closes
  // goes nowhere.
  sink_ = [](const std::uint8_t*, std::size_t) { return true; };
  // The reset must happen here: sink_ is declared after gif_ and so would be destroyed first, and
  // closing the file would then write through a dead function.
  gif_.reset();
}

// The message must not be empty, since an empty string means no error.
Error GifWriter::fail(std::string message) {
  error_ = std::move(message);
  return Error(error_);
}

Error GifWriter::open(GifSink sink, int width, int height, const std::vector<Argb>& palette,
                      int transparentIndex) {
  // giflib writes whatever it is given: a side beyond 16 bits or a palette
  // of 512 would make a corrupt file.
  if (width < 1 || width > kMaxEncodedSide || height < 1 || height > kMaxEncodedSide) {
    return fail("a logical screen of " + std::to_string(width) + " x " + std::to_string(height) +
                ": each side must be 1 to 65535");
  }
  if (!powerOfTwoPalette(palette.size())) {
    return fail("a palette of " + std::to_string(palette.size()) +
                " colours: the size must be a power of two from 2 to 256");
  }
  if (transparentIndex < 0 || static_cast<std::size_t>(transparentIndex) >= palette.size()) {
    return fail("the transparent index is outside the palette");
  }
  sink_ = std::move(sink);
  width_ = width;
  height_ = height;
  gif_ = std::make_unique<Giflib>();
  gif_->transparentIndex = transparentIndex;
  globalColours_ = palette.size();

  int error = 0;
  auto output = [](GifFileType* file, const GifByteType* data, int length) {
    auto* writer = static_cast<GifWriter*>(file->UserData);
    return writer->sink_(data, static_cast<std::size_t>(length)) ? length : 0;
  };
  gif_->file = EGifOpen(this, output, &error);
  if (gif_->file == nullptr) return fail(failed("opening the GIF", error));

  ColorMapObject* map = mapOf(palette);
  if (map == nullptr) return fail("out of memory for the palette");
  EGifSetGifVersion(gif_->file, true);
  const int described = EGifPutScreenDesc(gif_->file, width, height, 7, 0, map);
  GifFreeMapObject(map);
  if (described == GIF_ERROR) return fail(failed("screen descriptor", gif_->file->Error));

  const GifByteType loop[3] = {1, 0, 0};  // sub-block 1: loop count 0, without end
  if (EGifPutExtensionLeader(gif_->file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_->file, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif_->file, 3, loop) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_->file) == GIF_ERROR) {
    return fail(failed("loop extension", gif_->file->Error));
  }
  return {};
}

std::string GifWriter::unfit(const GifFrameOut& f) const {
  if (f.width <= 0 || f.height <= 0 ||
      f.indices.size() != static_cast<std::size_t>(f.width) * f.height ||
      (!f.free.empty() && f.free.size() != f.indices.size())) {
    return "a frame's pixels do not fill its rectangle";
  }
  if (f.left < 0 || f.top < 0 || f.left > width_ - f.width || f.top > height_ - f.height)
    return "a frame's rectangle lies outside the logical screen";
  if (f.delay < 0 || f.delay > 0xffff) return "a frame's delay is outside 0 to 65535";
  const bool local = !f.localPalette.empty();
  if (local && (!powerOfTwoPalette(f.localPalette.size()) || f.transparentIndex < 0 ||
                static_cast<std::size_t>(f.transparentIndex) >= f.localPalette.size())) {
    return "a frame's palette is not a power of two from 2 to 256 that holds its "
           "transparent index";
  }
  if (!local && f.transparentIndex >= 0 &&
      static_cast<std::size_t>(f.transparentIndex) >= globalColours_)
    return "a frame's transparent index is outside the global palette";
  return {};
}

void GifWriter::codeImage(const GifFrameOut& f, std::vector<std::uint8_t>& out) {
  const int transparent = gif_->transparentOf(f);
  const bool local = !f.localPalette.empty();
  // The image is written here, not by giflib, which would code it from as
  // many bits as its table has: the code size is the least that holds the
  // indices it uses (and the transparent one, where pixels are free), 2 at
  // least; a frame of few colours codes from fewer bits.
  const std::size_t tableSize = local ? f.localPalette.size() : globalColours_;
  const std::uint8_t mask = static_cast<std::uint8_t>(tableSize - 1);
  std::uint8_t highest = f.free.empty() ? 0 : static_cast<std::uint8_t>(transparent);
  for (const std::uint8_t i : f.indices) highest = std::max<std::uint8_t>(highest, i & mask);
  const int codeSize = bitsOf(std::size_t{highest} + 1);
  out.clear();
  const auto put16 = [&out](int v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  out.push_back(0x2c);  // image separator
  put16(f.left), put16(f.top), put16(f.width), put16(f.height);
  out.push_back(local ? static_cast<std::uint8_t>(0x80 | (bitsOf(tableSize) - 1)) : 0);
  for (const Argb c : f.localPalette) {
    out.push_back(static_cast<std::uint8_t>(c >> 16));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
    out.push_back(static_cast<std::uint8_t>(c));
  }
  out.push_back(static_cast<std::uint8_t>(codeSize));
  // The data as sub-blocks of up to 255 bytes, a block of none ending them.
  const std::vector<std::uint8_t>& data =
      gif_->coder.code(f, codeSize, mask, static_cast<std::uint8_t>(transparent));
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
}

Error GifWriter::add(const GifFrameOut& frame) {
  return addShortest({&frame, 1});
}

Error GifWriter::addShortest(std::span<const GifFrameOut> choices) {
  if (!error_.empty()) return Error(error_);
  if (choices.empty()) return fail("a frame with no picture to choose");
  for (const GifFrameOut& f : choices) {
    if (std::string why = unfit(f); !why.empty()) return fail(std::move(why));
  }
  // Each coded; the shortest kept (the first of equals).
  std::size_t best = 0;
  codeImage(choices[0], gif_->image);
  for (std::size_t k = 1; k < choices.size(); ++k) {
    codeImage(choices[k], gif_->other);
    if (gif_->other.size() < gif_->image.size()) {
      gif_->image.swap(gif_->other);
      best = k;
    }
  }
  const GifFrameOut& f = choices[best];
  const int transparent = gif_->transparentOf(f);
  GifFileType* file = gif_->file;
  const GifByteType control[4] = {(1 << 2) | 1,  // disposal 1, no user input, transparency
                                  static_cast<GifByteType>(f.delay & 0xff),
                                  static_cast<GifByteType>(f.delay >> 8),
                                  static_cast<GifByteType>(transparent)};
  if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR) {
    return fail(failed("control extension", file->Error));
  }
  if (!sink_(gif_->image.data(), gif_->image.size()))
    return fail("image data: the file could not take it");
  return {};
}

Error GifWriter::finish() {
  if (!error_.empty()) return Error(error_);
  // Closing writes the trailer; it frees the file whatever it returns.
  int error = 0;
  GifFileType* file = gif_->file;
  // Cleared before closing, so that the destructor does not close a freed file again.
  gif_->file = nullptr;
  if (EGifCloseFile(file, &error) == GIF_ERROR) return fail(failed("closing the GIF", error));
  return {};
}

EncodeResult encodeGif(int width, int height, const std::vector<Argb>& palette,
                       int transparentIndex, const std::vector<GifFrameOut>& frames) {
  EncodeResult result;
  GifWriter writer;
  // The sink refers to `result`, which is declared before the writer and so outlives it.
  auto append = [&result](const std::uint8_t* bytes, std::size_t size) {
    result.bytes.insert(result.bytes.end(), bytes, bytes + size);
    return true;
  };
  result.error = writer.open(append, width, height, palette, transparentIndex);
  for (std::size_t i = 0; i < frames.size() && result.ok(); ++i) {
    result.error = writer.add(frames[i]);
  }
  if (result.ok()) result.error = writer.finish();
  // The header and earlier frames may already have been appended when a later step fails.
  if (!result.ok()) result.bytes.clear();
  return result;
}

}  // namespace gif
