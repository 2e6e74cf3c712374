// Writes animated GIF89a files through giflib, frame by frame as they come
// (GifWriter), or whole into memory (encodeGif): the dancer asset and the
// recorder's show. Callers hand in palette indices; nothing here quantizes.
// No Qt. Errors are values: nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gif/decode.h"
#include "gif/error.h"

namespace gif {

// A GIF stores each side in 16 bits.
inline constexpr int kMaxEncodedSide = 65535;

struct GifFrameOut {
  int left, top, width, height;
  int delay;                          // hundredths of a second
  std::vector<std::uint8_t> indices;  // width * height, row by row
  // A colour table of the frame's own (2^k entries), and its transparent
  // index; empty and -1: the global table and the writer's index.
  std::vector<Argb> localPalette = {};
  int transparentIndex = -1;
  // Where set (width * height, row by row, or empty for none), the pixel
  // shows the same whether it is coded as its index or as the transparent
  // one (it equals what lies below): the writer takes the one that makes
  // the shorter code.
  std::vector<bool> free = {};
};

// Receives the file's bytes in order; returns false if it could not take
// them (the writer then fails, and the sink knows why).
using GifSink = std::function<bool(const std::uint8_t* bytes, std::size_t size)>;

// The file: logical screen, a global colour table of 2^k entries (colour
// resolution 7 bits, unsorted, background 0, aspect byte 0), the NETSCAPE2.0
// loop extension with loop count 0, then per frame a graphic control
// extension (disposal 1, transparency on with the transparent index) and the
// image without interlacing (with a local colour table where the frame has
// one), coded by the writer's own LZW coder as giflib would code it, but
// from the least code size that holds the frame's indices and for the free
// pixels' choice (an index beyond the table is taken modulo its
// size, as giflib does), then the trailer. The
// palette's alpha is ignored. Every call returns its Error; after a failure
// the writer takes nothing more, and every call returns that failure.
class GifWriter {
 public:
  // The global colour table starts at this byte of the file, 3 bytes an
  // entry, so a writer to a seekable file may put the final colours there
  // once it knows them.
  static constexpr std::size_t kGlobalPaletteOffset = 13;

  GifWriter();
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Writes everything before the first frame. Fails if a side is outside 1
  // to kMaxEncodedSide, the palette's size is not a power of two from 2 to
  // 256, or the transparent index is not in it. REQUIRES: called once, first.
  Error open(GifSink sink, int width, int height, const std::vector<Argb>& palette,
             int transparentIndex);
  // Fails if the indices do not fill the rectangle (or the free pixels are
  // given for another size), the rectangle leaves the screen, the delay
  // does not fit 16 bits, a local palette is not of a power of two from 2
  // to 256 entries that holds its transparent index, or a frame's own
  // transparent index lies outside the global palette it is coded with.
  Error add(const GifFrameOut& frame);
  // Of frames that show the same (the caller's word), the one whose image
  // codes shortest; fails as add() fails for any of them, or where there
  // are none.
  Error addShortest(std::span<const GifFrameOut> choices);
  // Writes the trailer and hands the last bytes to the sink.
  Error finish();

 private:
  // Keeps the first failure and returns it.
  Error fail(std::string message);
  // Why `frame` cannot be added; empty where it can.
  std::string unfit(const GifFrameOut& frame) const;
  // The image of `frame`, from its separator to its last sub-block, into `out`.
  void codeImage(const GifFrameOut& frame, std::vector<std::uint8_t>& out);

  struct Giflib;
  std::unique_ptr<Giflib> gif_;
  GifSink sink_;
  int width_ = 0, height_ = 0;
  std::size_t globalColours_ = 0;  // the global table's size
  std::string error_;
};

struct EncodeResult {
  std::vector<std::uint8_t> bytes;
  Error error;
  bool ok() const { return error.ok(); }
};

// The whole file in memory, as GifWriter writes it; no bytes on failure.
EncodeResult encodeGif(int width, int height, const std::vector<Argb>& palette,
                       int transparentIndex, const std::vector<GifFrameOut>& frames);

}  // namespace gif
