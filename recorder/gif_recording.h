// Records the rendered frames of a show as one animated GIF, frame by frame
// as they come: a global palette of 127 colours (filled in at the end), and
// where a frame draws a colour beyond them (a show of more, up to 255), a
// local one for it; each frame the smallest rectangle that changed, its
// unchanged pixels transparent or their colour, whichever codes shorter.
// The colours are numbered by how many of the first frames draw them,
// most first, so that a frame's indices need few bits: those frames are
// held back until then. Memory does not grow with the show's length:
// after them a frame goes to the file as it is added, and only the one
// before it is kept. The file appears whole or not at all (AtomicFile).
// Callers: zopzap-rally --record.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/encode.h"
#include "gif/error.h"
#include "recorder/atomic_file.h"

namespace recorder {

// The largest recording, in pixels a frame: 4096 x 4096. It bounds the
// memory a recording takes (the frame, the one before it, the changed
// rectangle and the frames held back: about 180 MB at the cap) whatever
// the show's length.
inline constexpr std::int64_t kMaxRecordingPixels = std::int64_t{1} << 24;

// Why a recording of `width` x `height` cannot be made: a side beyond what
// a GIF holds, or more than kMaxRecordingPixels; ok() if it can.
gif::Error recordingSizeError(std::int64_t width, std::int64_t height);

class GifRecording {
 public:
  // Starts a recording of `width` x `height` frames, each standing `delay`
  // hundredths of a second, into a temporary file beside `path`; error()
  // says why it could not start (recordingSizeError, or a folder that cannot
  // be written). `path` itself changes only at a finish() that succeeds.
  GifRecording(const std::string& path, int width, int height, int delay);

  // The first failure as one line, ok() while all is well: the file's
  // ("cannot write the recording to PATH: REASON") or "cannot record the
  // show: " and why (more than 255 colours, a size it cannot hold).
  const gif::Error& error() const { return error_; }

  // REQUIRES: RGB32 of the recording's size, or a null image (memory that could not
  // be had: the recording fails). Does nothing once error() is set.
  void add(const QImage& frame);

  // The frames held back at most, and the bytes of their pixels (two a
  // pixel of a changed rectangle): some six seconds of a show at 50 ms a
  // frame, a few loops of the dancer.
  static constexpr std::size_t kHeldFrames = 128, kHeldBytes = std::size_t{32} << 20;

  // Writes the palette and the trailer and puts the file in place.
  // Returns error(): ok() on success.
  gif::Error finish();

 private:
  // A frame's changed rectangle, its colours' numbers (palette_'s), and
  // which of its pixels equal the frame before.
  struct Changed {
    QRect rect;                                    // empty: no change
    std::vector<std::uint8_t> colours, unchanged;  // unchanged: none for the first
    std::array<bool, 256> drawn{};                 // the colours of its changed pixels
  };
  std::uint8_t indexOf(QRgb colour);
  void check(const gif::Error& error);
  // The held frames' colours numbered anew, most drawn first, and the
  // frames written.
  void release();
  void write(Changed& frame);

  int width_, height_, delay_;
  AtomicFile file_;
  gif::GifWriter writer_;
  std::vector<gif::Argb> palette_;
  QImage previous_;
  std::vector<Changed> held_;
  std::size_t heldBytes_ = 0;
  bool released_ = false;
  // The colour indexOf found last (neighbours are mostly of one colour);
  // at first none: the colours met are opaque.
  QRgb lastColour_ = 0;
  std::uint8_t lastIndex_ = 0;
  gif::Error error_;
};

}  // namespace recorder
