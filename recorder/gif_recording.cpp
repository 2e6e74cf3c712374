#include "recorder/gif_recording.h"

#include <QRect>
#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

namespace recorder {
namespace {

constexpr gif::Argb kTransparentKey = 0xffff00ffu;  // never drawn
// The global table: 128 entries, the transparent key last, so that the
// image data is coded from 7 bits at most (a show's recording has some 70
// colours).
// A frame that draws a colour beyond them (a recording of more) has a
// local table of 256 entries, the transparent key last there.
constexpr std::size_t kGlobalColours = 128, kLocalColours = 256;
// An entry that waits for a colour (the colours met are opaque).
constexpr gif::Argb kHole = 0;

// A table of `size` entries: the show's colours, black for the unused
// entries, the transparent key last.
std::vector<gif::Argb> tableOf(std::vector<gif::Argb> colours, std::size_t size) {
  colours.resize(size, kHole);
  for (gif::Argb& c : colours) c = c == kHole ? 0xff000000u : c;
  colours[size - 1] = kTransparentKey;
  return colours;
}

}  // namespace

gif::Error recordingSizeError(std::int64_t width, std::int64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width > gif::kMaxEncodedSide || height > gif::kMaxEncodedSide) {
    return gif::Error("a recording of " + size + " pixels is too large: a GIF is at most " +
                      std::to_string(gif::kMaxEncodedSide) + " pixels a side");
  }
  // 4096 x 4097 is 16,781,312, just over the cap of 16,777,216.
  if (width * height > kMaxRecordingPixels) {
    return gif::Error("a recording of " + size + " pixels is too large: at most " +
                      std::to_string(kMaxRecordingPixels) + " pixels (4096 x 4096)");
  }
  return {};
}

GifRecording::GifRecording(const std::string& path, int width, int height, int delay)
    : width_(width), height_(height), delay_(delay), file_(path, "the recording") {
  check(recordingSizeError(width, height));
  if (!file_.ok()) check(gif::Error(file_.error()));
  if (!error_.ok()) return;
  auto sink = [this](const std::uint8_t* bytes, std::size_t size) {
    return file_.write(bytes, size);
  };
  // The colours are known only at the end; finish() writes them in place.
  check(writer_.open(sink, width, height, tableOf({}, kGlobalColours),
                     static_cast<int>(kGlobalColours - 1)));
}

void GifRecording::check(const gif::Error& error) {
  // When the file has failed, its own message replaces the caller's, since it carries the system's
  // reason.
  if (error_.ok() && !error.ok()) {
    error_ = gif::Error(file_.ok() ? "cannot record the show: " + error.message() : file_.error());
  }
}

std::uint8_t GifRecording::indexOf(QRgb colour) {
  colour |= 0xff000000u;
  const auto found = std::find(palette_.begin(), palette_.end(), colour);
  if (found != palette_.end()) {
    lastColour_ = colour;
    lastIndex_ = static_cast<std::uint8_t>(found - palette_.begin());
    return lastIndex_;
  }
  if (const auto hole = std::find(palette_.begin(), palette_.end(), kHole);
      hole != palette_.end()) {
    *hole = colour;
    return static_cast<std::uint8_t>(hole - palette_.begin());
  }
  if (palette_.size() == kLocalColours - 1) {
    check(gif::Error("it has more than 255 colours"));
    return 0;
  }
  palette_.push_back(colour);
  return static_cast<std::uint8_t>(palette_.size() - 1);
}

void GifRecording::add(const QImage& frame) {
  if (!error_.ok()) return;
  if (frame.isNull()) {  // its memory could not be had
    check(gif::Error("out of memory for a frame"));
    return;
  }
  // The smallest rectangle that changed; a frame without change is one
  // transparent pixel, so that every tick keeps its own frame.
  Changed f;
  f.rect = frame.rect();
  if (!previous_.isNull()) {
    int left = width_, right = -1, top = height_, bottom = -1;
    const auto rowBytes = static_cast<std::size_t>(width_) * sizeof(QRgb);
    for (int y = 0; y < height_; ++y) {
      const auto* a = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      const auto* b = reinterpret_cast<const QRgb*>(previous_.constScanLine(y));
      if (std::memcmp(a, b, rowBytes) == 0) continue;  // most rows: at memory's speed
      int first = 0, last = width_ - 1;
      while (a[first] == b[first]) ++first;
      while (a[last] == b[last]) --last;
      left = std::min(left, first);
      right = std::max(right, last);
      top = std::min(top, y);
      bottom = y;
    }
    f.rect = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
  }
  if (!f.rect.isEmpty()) {
    const std::size_t pixels = static_cast<std::size_t>(f.rect.width()) * f.rect.height();
    f.colours.resize(pixels);
    f.unchanged.resize(previous_.isNull() ? 0 : pixels);
    std::uint8_t* colour = f.colours.data();
    std::uint8_t* unchanged = f.unchanged.data();
    for (int y = f.rect.top(); y <= f.rect.bottom(); ++y) {
      const auto* a = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      for (int x = f.rect.left(); x <= f.rect.right(); ++x) {
        const QRgb c = a[x] | 0xff000000u;
        *colour++ = c == lastColour_ ? lastIndex_ : indexOf(c);
      }
      if (previous_.isNull()) continue;
      const auto* b = reinterpret_cast<const QRgb*>(previous_.constScanLine(y));
      for (int x = f.rect.left(); x <= f.rect.right(); ++x) *unchanged++ = a[x] == b[x];
    }
    for (std::size_t i = 0; i < pixels; ++i)
      f.drawn[f.colours[i]] |= f.unchanged.empty() || f.unchanged[i] == 0;
  }
  if (!error_.ok()) return;
  previous_ = frame.copy();
  if (released_) {
    write(f);
    return;
  }
  heldBytes_ += f.colours.size() + f.unchanged.size();
  held_.push_back(std::move(f));
  if (held_.size() >= kHeldFrames || heldBytes_ >= kHeldBytes) release();
}

void GifRecording::release() {
  released_ = true;
  const std::size_t n = palette_.size();
  // How many of the held frames draw each colour (a pixel that changed),
  // and the last that does.
  std::vector<std::size_t> drawnIn(n), lastDrawn(n);
  std::vector<std::bitset<kLocalColours>> sets(held_.size());
  for (std::size_t h = 0; h < held_.size(); ++h) {
    for (std::size_t c = 0; c < n; ++c) {
      if (!held_[h].drawn[c]) continue;
      ++drawnIn[c];
      lastDrawn[c] = h;
      sets[h].set(c);
    }
  }
  // The start's colours (the black window, the bar): none drawn after the
  // first quarter of them.
  const auto once = [&](std::size_t c) { return lastDrawn[c] * 4 < held_.size(); };
  const auto before = [&](std::size_t a, std::size_t b) {
    return once(a) != once(b) ? once(b) : drawnIn[a] > drawnIn[b];
  };
  // A frame codes from the bits that hold its indices: the first 31 (the
  // transparent one beside them, 5 bits), then the first 63 (6 bits), hold
  // the colours of the held frame that the most others draw all of theirs
  // from, with those already placed; the rest after them, by how many
  // frames draw them, the start's last.
  std::vector<std::size_t> order;
  std::bitset<kLocalColours> placed;
  for (const std::size_t bound : {31, 63}) {
    std::size_t best = held_.size(), most = 0;
    for (std::size_t h = 0; h < held_.size(); ++h) {
      const std::bitset<kLocalColours> with = placed | sets[h];
      if (with.count() > bound) continue;
      const auto within = static_cast<std::size_t>(std::count_if(
          sets.begin(), sets.end(), [&with](const auto& s) { return (s & ~with).none(); }));
      if (within > most) best = h, most = within;
    }
    if (best == held_.size()) continue;
    std::vector<std::size_t> added;
    for (std::size_t c = 0; c < n; ++c)
      if (sets[best][c] && !placed[c]) added.push_back(c);
    std::stable_sort(added.begin(), added.end(), before);
    order.insert(order.end(), added.begin(), added.end());
    placed |= sets[best];
  }
  std::vector<std::size_t> rest;
  for (std::size_t c = 0; c < n; ++c)
    if (!placed[c]) rest.push_back(c);
  std::stable_sort(rest.begin(), rest.end(), before);
  order.insert(order.end(), rest.begin(), rest.end());
  // The start's go to the global table's end, and the colours met later
  // take the places between: few of a frame's indices reach past the first 64.
  const std::size_t rare =
      n < kGlobalColours - 1
          ? static_cast<std::size_t>(std::count_if(rest.begin(), rest.end(), once))
          : 0;
  std::vector<std::uint8_t> renumbered(n);
  std::vector<gif::Argb> palette(rare > 0 ? kGlobalColours - 1 : n, kHole);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = k < n - rare ? k : palette.size() - n + k;
    renumbered[order[k]] = static_cast<std::uint8_t>(at);
    palette[at] = palette_[order[k]];
  }
  palette_ = std::move(palette);
  lastColour_ = 0;  // its number is another now
  for (Changed& f : held_) {
    for (std::uint8_t& c : f.colours) c = renumbered[c];
    std::array<bool, kLocalColours> drawn{};
    for (std::size_t c = 0; c < n; ++c) drawn[renumbered[c]] = f.drawn[c];
    f.drawn = drawn;
    write(f);
  }
  held_ = {};
  heldBytes_ = 0;
}

void GifRecording::write(Changed& f) {
  // The global table where the colours its changed pixels have are all in
  // it, else a local one.
  const std::array<bool, kLocalColours>& drawn = f.drawn;
  const bool local =
      std::any_of(drawn.begin() + kGlobalColours - 1, drawn.end(), [](bool d) { return d; });
  // Transparent: the least index no changed pixel has, which keeps the
  // code size down (the key, last in the table, at worst).
  std::uint8_t transparent = 0;
  while (drawn[transparent]) ++transparent;
  gif::GifFrameOut out{0, 0, 1, 1, delay_, {transparent}};
  if (local) out.localPalette = tableOf(palette_, kLocalColours);
  out.transparentIndex = transparent;
  if (!f.rect.isEmpty()) {
    out.left = f.rect.x(), out.top = f.rect.y();
    out.width = f.rect.width(), out.height = f.rect.height();
    out.indices = std::move(f.colours);
  }
  if (f.unchanged.empty()) {
    check(writer_.add(out));
    return;
  }
  // Two pictures of the same frame, the one coded shorter kept: its
  // unchanged pixels transparent where no changed pixel has their colour
  // (the bar, the still parts of a sprite), the others keeping the runs of
  // a colour the frame draws anyway (the backdrop where a sprite left); or
  // all of them transparent.
  gif::GifFrameOut all = out;
  for (std::size_t i = 0; i < f.unchanged.size(); ++i) {
    if (f.unchanged[i] == 0) continue;
    if (!drawn[out.indices[i]]) out.indices[i] = transparent;
    all.indices[i] = transparent;
  }
  const gif::GifFrameOut both[2] = {std::move(out), std::move(all)};
  check(writer_.addShortest(both));
}

gif::Error GifRecording::finish() {
  if (!error_.ok()) return error_;
  if (!released_) release();
  if (!error_.ok()) return error_;
  check(writer_.finish());
  if (!error_.ok()) return error_;
  std::vector<std::uint8_t> colours;
  // The global table's colours: those of the frames before any local one.
  std::vector<gif::Argb> global = palette_;
  global.resize(std::min(global.size(), kGlobalColours - 1));
  for (const gif::Argb c : tableOf(global, kGlobalColours)) {
    colours.push_back(static_cast<std::uint8_t>(c >> 16));
    colours.push_back(static_cast<std::uint8_t>(c >> 8));
    colours.push_back(static_cast<std::uint8_t>(c));
  }
  file_.overwrite(gif::GifWriter::kGlobalPaletteOffset, colours.data(), colours.size());
  file_.commit();
  check(gif::Error(file_.error()));
  return error_;
}

}  // namespace recorder
