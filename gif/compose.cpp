#include "gif/compose.h"

#include <algorithm>

namespace gif {

Composer::Composer(const GifAnimation& animation) : animation_(animation) {
  canvas_.width = animation.width;
  canvas_.height = animation.height;
  canvas_.pixels.assign(static_cast<std::size_t>(animation.width) * animation.height, 0);
}

Argb* Composer::rowAt(const GifRect& r, int y) {
  return canvas_.pixels.data() + static_cast<std::size_t>(r.top + y) * canvas_.width + r.left;
}

void Composer::fillRect(const GifRect& r, const std::vector<Argb>& from) {
  const auto width = static_cast<std::size_t>(r.width);
  for (int y = 0; y < r.height; ++y) {
    Argb* to = rowAt(r, y);
    if (from.empty()) {
      std::fill_n(to, width, Argb{0});
    } else {
      std::copy_n(from.data() + static_cast<std::size_t>(y) * width, width, to);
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
  const auto width = static_cast<std::size_t>(r.width);
  if (frame.disposal == Disposal::Previous) {
    saved_.resize(width * static_cast<std::size_t>(r.height));
    for (int y = 0; y < r.height; ++y)
      std::copy_n(rowAt(r, y), width, saved_.data() + static_cast<std::size_t>(y) * width);
  }
  // A row at a time, the transparent index's test only where there is one:
  // the dancer's frames are some 430,000 pixels, painted before the show.
  const Argb* palette = frame.palette.data();
  for (int y = 0; y < r.height; ++y) {
    const std::uint8_t* from = frame.indices.data() + static_cast<std::size_t>(y) * width;
    Argb* to = rowAt(r, y);
    if (!frame.transparentIndex) {
      for (std::size_t x = 0; x < width; ++x) to[x] = palette[from[x]];
      continue;
    }
    const std::uint8_t clear = *frame.transparentIndex;
    for (std::size_t x = 0; x < width; ++x) {
      if (from[x] != clear) to[x] = palette[from[x]];
    }
  }
  last_ = index;
}

Canvas scaleNearest(const Canvas& source, int width, int height) {
  Canvas out{width, height, {}};
  out.pixels.resize(static_cast<std::size_t>(width) * height);
  std::vector<int> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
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
