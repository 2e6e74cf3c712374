/*
 * Builds for each axis a table from target pixel to source coordinate, and uses the same tables to
 * compose frames straight at the target size and to scale a finished canvas. In Composer the
 * tables turn a frame's rectangle into a span of canvas cells, and painting, saving and restoring
 * all work on that span. Each paint depends on what the one before left in last_, lastArea_ and
 * saved_, so the order of calls shapes the picture.
 */
#include "gif/compose.h"

#include <algorithm>

namespace gif {

namespace {

// The source coordinate each of `size` target pixels shows, nearest-
// neighbour: non-decreasing.
std::vector<int> sampled(int source, int size) {
  std::vector<int> at(static_cast<std::size_t>(size));
  // Rounds down, so 7 source pixels on 3 give 0, 2, 4, and the last entry stays below `source`.
  // The product is taken in long long because it may not fit an int.
  for (int i = 0; i < size; ++i)
    at[i] = static_cast<int>(static_cast<long long>(i) * source / size);
  return at;
}

}  // namespace

Composer::Composer(const GifAnimation& animation)
    : Composer(animation, animation.width, animation.height) {}

Composer::Composer(const GifAnimation& animation, int width, int height)
    : animation_(animation),
      canvas_{width, height, std::vector<Argb>(static_cast<std::size_t>(width) * height, 0)},
      columns_(sampled(animation.width, width)),
      rows_(sampled(animation.height, height)) {}

Composer::Area Composer::areaOf(const GifRect& r) const {
  // Binary search works as the table never decreases. With columns 0, 2, 4, a rectangle at 2 of
  // width 4 gives [1, 3); one at 1 of width 1 falls between samples and gives the empty [1, 1).
  const auto span = [](const std::vector<int>& at, int from, int size) {
    const auto first = std::lower_bound(at.begin(), at.end(), from);
    const auto end = std::lower_bound(first, at.end(), from + size);
    return Span{static_cast<int>(first - at.begin()), static_cast<int>(end - at.begin())};
  };
  return {span(columns_, r.left, r.width), span(rows_, r.top, r.height)};
}

void Composer::fill(const Area& area, const std::vector<Argb>& from) {
  const auto width = static_cast<std::size_t>(area.columns.end - area.columns.first);
  for (int y = area.rows.first; y < area.rows.end; ++y) {
    Argb* to =
        canvas_.pixels.data() + static_cast<std::size_t>(y) * canvas_.width + area.columns.first;
    if (from.empty()) {
      std::fill_n(to, width, Argb{0});
    } else {
      // `from` is packed at the area's width, not the canvas's.
      std::copy_n(from.data() + static_cast<std::size_t>(y - area.rows.first) * width, width, to);
    }
  }
}

void Composer::paint(std::size_t index) {
  // Disposal comes before the save below, which overwrites saved_ and must see the canvas already
  // restored.
  if (last_) {
    const GifFrame& previous = animation_.frames[*last_];
    if (previous.disposal == Disposal::Background) fill(lastArea_, {});
    if (previous.disposal == Disposal::Previous) fill(lastArea_, saved_);
  }
  const GifFrame& frame = animation_.frames[index];
  const GifRect& r = frame.rect;
  const Area area = areaOf(r);
  const auto left = static_cast<std::size_t>(area.columns.first);
  const auto width = static_cast<std::size_t>(area.columns.end - area.columns.first);
  const auto canvasRow = [this, left](int y) {
    return canvas_.pixels.data() + static_cast<std::size_t>(y) * canvas_.width + left;
  };
  if (frame.disposal == Disposal::Previous) {
    // An area that shows no pixel leaves saved_ empty; fill() then takes its clearing branch, but
    // over no cells.
    saved_.resize(width * static_cast<std::size_t>(area.rows.end - area.rows.first));
    for (int y = area.rows.first; y < area.rows.end; ++y)
      std::copy_n(canvasRow(y), width,
                  saved_.data() + static_cast<std::size_t>(y - area.rows.first) * width);
  }
  // A row at a time, the transparent index's test only where there is one:
  // the dancer's frames are painted before the show.
  const Argb* palette = frame.palette.data();
  // Each canvas column's pixel in a row of the frame.
  offsets_.resize(width);
  // Within 0 to r.width - 1, since areaOf() kept only columns inside the rectangle.
  for (std::size_t x = 0; x < width; ++x) offsets_[x] = columns_[left + x] - r.left;
  for (int y = area.rows.first; y < area.rows.end; ++y) {
    const std::uint8_t* from =
        frame.indices.data() + static_cast<std::size_t>(rows_[y] - r.top) * r.width;
    Argb* to = canvasRow(y);
    if (!frame.transparentIndex) {
      for (std::size_t x = 0; x < width; ++x) to[x] = palette[from[offsets_[x]]];
      continue;
    }
    const std::uint8_t clear = *frame.transparentIndex;
    for (std::size_t x = 0; x < width; ++x) {
      if (const std::uint8_t i = from[offsets_[x]]; i != clear) to[x] = palette[i];
    }
  }
  // The frame painted last, not index - 1: frames may be painted in any order or repeated.
  last_ = index;
  lastArea_ = area;
}

Canvas scaleNearest(const Canvas& source, int width, int height) {
  Canvas out{width, height, {}};
  out.pixels.resize(static_cast<std::size_t>(width) * height);
  const std::vector<int> columns = sampled(source.width, width);
  const std::vector<int> rows = sampled(source.height, height);
  for (int y = 0; y < height; ++y) {
    const Argb* row = source.pixels.data() + static_cast<std::size_t>(rows[y]) * source.width;
    Argb* to = out.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) to[x] = row[columns[x]];
  }
  return out;
}

}  // namespace gif
