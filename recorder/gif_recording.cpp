#include "recorder/gif_recording.h"

#include <QRect>
#include <algorithm>
#include <array>
#include <cstring>

namespace recorder {
namespace {

constexpr gif::Argb kTransparentKey = 0xffff00ffu;  // never drawn
// The global table: 128 entries, the transparent key last, so that the
// image data is coded from 7 bits at most (a show's recording has some 70
// colours).
// A recording with more colours gives each frame from then on a local
// table of 256 entries, the transparent key last there.
constexpr std::size_t kGlobalColours = 128, kLocalColours = 256;

// A table of `size` entries: the show's colours in the order met, black for
// the unused entries, the transparent key last.
std::vector<gif::Argb> tableOf(std::vector<gif::Argb> colours, std::size_t size) {
  colours.resize(size, 0xff000000u);
  colours[size - 1] = kTransparentKey;
  return colours;
}

// What a frame's pixels have: the indices of those that are not free
// (`drawn`), and how many free pixels have each index.
struct IndexUse {
  std::array<bool, 256> drawn{};
  std::array<std::uint32_t, 256> freeOf{};
};

// The frame's transparent index in a table of `size` entries: the colour
// that most of its free pixels have and none of the others (those it would
// make show what lies below), which then codes the same as transparency and
// lengthens the strings the coder finds; else the first index none of them
// has, which keeps the code size down.
int transparentFor(const IndexUse& use, std::size_t size) {
  std::size_t best = size - 1;
  for (std::size_t c = size - 1; c-- > 0;) {
    if (!use.drawn[c] && use.freeOf[c] >= use.freeOf[best]) best = c;
  }
  return static_cast<int>(best);
}

}  // namespace

gif::Error recordingSizeError(std::int64_t width, std::int64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width > gif::kMaxEncodedSide || height > gif::kMaxEncodedSide) {
    return gif::Error("a recording of " + size + " pixels is too large: a GIF is at most " +
                      std::to_string(gif::kMaxEncodedSide) + " pixels a side");
  }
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
  QRect changed = frame.rect();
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
    changed = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
  }
  gif::GifFrameOut out{0, 0, 1, 1, delay_, {}};
  IndexUse use;
  if (!changed.isEmpty()) {
    out = {changed.x(), changed.y(), changed.width(), changed.height(), delay_, {}};
    const std::size_t pixels = static_cast<std::size_t>(changed.width()) * changed.height();
    out.indices.reserve(pixels);
    // A pixel that equals the frame before may be coded as its colour or
    // as transparent: the writer takes the shorter code.
    if (!previous_.isNull()) out.free.assign(pixels, false);
    std::size_t at = 0;
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
      const auto* a = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      const auto* b =
          previous_.isNull() ? nullptr : reinterpret_cast<const QRgb*>(previous_.constScanLine(y));
      for (int x = changed.left(); x <= changed.right(); ++x, ++at) {
        const QRgb colour = a[x] | 0xff000000u;
        const std::uint8_t index = colour == lastColour_ ? lastIndex_ : indexOf(colour);
        out.indices.push_back(index);
        if (b != nullptr && a[x] == b[x]) {
          out.free[at] = true;
          ++use.freeOf[index];
        } else {
          use.drawn[index] = true;
        }
      }
    }
  }
  if (!error_.ok()) return;
  // The global table while it holds every colour met, a local one after.
  const bool local = palette_.size() >= kGlobalColours;
  if (local) out.localPalette = tableOf(palette_, kLocalColours);
  out.transparentIndex = transparentFor(use, local ? kLocalColours : kGlobalColours);
  if (changed.isEmpty()) out.indices = {static_cast<std::uint8_t>(out.transparentIndex)};
  check(writer_.add(out));
  previous_ = frame.copy();
}

gif::Error GifRecording::finish() {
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
