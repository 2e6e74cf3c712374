// Composition of a decoded GIF's frames into a canvas of its logical screen,
// and the nearest-neighbour scaling that shows it in a box. Plain pixels, no
// Qt, no painting on screen: show::PuckAnimation turns the result into a picture.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "gif/decode.h"

namespace gif {

// A canvas of Argb pixels, row by row.
struct Canvas {
  int width = 0, height = 0;
  std::vector<Argb> pixels;

  Argb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const Canvas&) const = default;
};

// Paints frames into a canvas of the logical screen's size, which starts
// fully transparent. Each frame is painted at its rectangle; its transparent
// pixels leave the canvas alone. Before the next frame is painted the last
// one is disposed of: Leave (and Unspecified) keep it, Background clears its
// rectangle to transparent, Previous restores what lay under it.
// REQUIRES: the animation outlives the composer.
class Composer {
 public:
  explicit Composer(const GifAnimation& animation);
  // The same composition scaled to `width` x `height` as scaleNearest()
  // scales it, at every step: a pixel's colour depends on that pixel's
  // history alone, so only the pixels the scaling keeps are composed (a
  // ninth of them for the puck window's box). REQUIRES: width, height > 0.
  Composer(const GifAnimation& animation, int width, int height);

  // Disposes of the frame painted last, then paints frame `index`.
  // REQUIRES: index < frames.size().
  void paint(std::size_t index);

  const Canvas& canvas() const { return canvas_; }

 private:
  // The canvas's columns and rows that show a rectangle's pixels: [first, end).
  struct Span {
    int first = 0, end = 0;
  };
  struct Area {
    Span columns, rows;
  };
  Area areaOf(const GifRect& r) const;
  // Fills `area` from `from`, row after row, or clears it where `from` is empty.
  void fill(const Area& area, const std::vector<Argb>& from);

  const GifAnimation& animation_;
  Canvas canvas_;
  // The logical screen's column and row each of the canvas's shows.
  std::vector<int> columns_, rows_;
  std::vector<int> offsets_;  // the painted frame's column for each of the canvas's it shows
  std::optional<std::size_t> last_;
  Area lastArea_;
  std::vector<Argb> saved_;  // under the last frame, when it is to be restored
};

// Scales by dropping (or repeating) whole rows and columns, each axis by its
// own factor: the pixel at (x, y) of the result is the source's at
// (x * source.width / width, y * source.height / height). No smoothing.
// REQUIRES: width, height > 0 and a non-empty source.
Canvas scaleNearest(const Canvas& source, int width, int height);

}  // namespace gif
