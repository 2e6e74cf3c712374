/*
 * Builds up a GIF's picture frame by frame on one canvas, and scales a canvas by nearest
 * neighbour. Each paint() starts from what the one before left in the canvas, last_ and saved_, so
 * frames must be painted in sequence for the picture to be right.
 */
#include "gif/compose.h"

namespace gif {

Composer::Composer(const GifAnimation& animation) : animation_(animation) {
  canvas_.width = animation.width;
  canvas_.height = animation.height;
  canvas_.pixels.assign(static_cast<std::size_t>(animation.width) * animation.height, 0);
}

void Composer::fillRect(const GifRect& r, const std::vector<Argb>& from) {
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      // The canvas is addressed in screen coordinates, `from` relative to the rectangle. An empty
      // `from` clears to transparent.
      const std::size_t at = static_cast<std::size_t>(r.top + y) * canvas_.width + r.left + x;
      canvas_.pixels[at] = from.empty() ? 0 : from[static_cast<std::size_t>(y) * r.width + x];
    }
  }
}

void Composer::paint(std::size_t index) {
  if (last_) {
    const GifFrame& previous = animation_.frames[*last_];
    if (previous.disposal == Disposal::Background) fillRect(previous.rect, {});
    if (previous.disposal == Disposal::Previous) fillRect(previous.rect, saved_);
  }
  const GifFrame& frame = animation_.frames[index];
  const GifRect& r = frame.rect;
  // Saved after the previous frame's disposal and before this frame's pixels: earlier, it would
  // bring back pixels already disposed of; later, the frame itself.
  if (frame.disposal == Disposal::Previous) {
    saved_.resize(static_cast<std::size_t>(r.width) * r.height);
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        saved_[static_cast<std::size_t>(y) * r.width + x] = canvas_.at(r.left + x, r.top + y);
      }
    }
  }
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const std::uint8_t i = frame.indices[static_cast<std::size_t>(y) * r.width + x];
      // Without a transparent index the optional is empty and equals no pixel, so nothing is
      // skipped.
      if (frame.transparentIndex == i) continue;
      canvas_.pixels[static_cast<std::size_t>(r.top + y) * canvas_.width + r.left + x] =
          frame.palette[i];
    }
  }
  last_ = index;
}

Canvas scaleNearest(const Canvas& source, int width, int height) {
  Canvas out{width, height, {}};
  out.pixels.resize(static_cast<std::size_t>(width) * height);
  std::vector<int> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    // Worked out once for all rows, in long long so that the product cannot overflow. Four columns
    // into two picks 0 and 2; x < width keeps the result below source.width.
    columns[x] = static_cast<int>(static_cast<long long>(x) * source.width / width);
  }
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(static_cast<long long>(y) * source.height / height);
    const Argb* row = source.pixels.data() + static_cast<std::size_t>(sy) * source.width;
    Argb* to = out.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) to[x] = row[columns[x]];
  }
  return out;
}

}  // namespace gif
