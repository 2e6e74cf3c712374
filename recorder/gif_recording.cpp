#include "recorder/gif_recording.h"

#include <QRect>
#include <algorithm>

namespace recorder {
namespace {

constexpr gif::Argb kTransparentKey = 0xffff00ffu;  // never drawn
// The global table: 128 entries, the transparent key last, so that the
// image data is coded from 7 bits (a show's recording has some 90 colours).
// A recording with more colours gives each frame from then on a local
// table of 256 entries, the transparent key last there.
constexpr std::size_t kGlobalColours = 128, kLocalColours = 256;
// A transparent pixel, among a frame's indices until the table is chosen.
constexpr std::uint8_t kUnchanged = 255;

// A table of `size` entries: the show's colours in the order met, black for
// the unused entries, the transparent key last.
std::vector<gif::Argb> tableOf(std::vector<gif::Argb> colours, std::size_t size) {
  colours.resize(size, 0xff000000u);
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
  if (found != palette_.end()) return static_cast<std::uint8_t>(found - palette_.begin());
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
    for (int y = 0; y < height_; ++y) {
      const auto* a = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      const auto* b = reinterpret_cast<const QRgb*>(previous_.constScanLine(y));
      for (int x = 0; x < width_; ++x) {
        if (a[x] == b[x]) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    changed = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
  }
  gif::GifFrameOut out{0, 0, 1, 1, delay_, {kUnchanged}};
  if (!changed.isEmpty()) {
    out = {changed.x(), changed.y(), changed.width(), changed.height(), delay_, {}};
    out.indices.reserve(static_cast<std::size_t>(changed.width()) * changed.height());
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
      const auto* a = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      const auto* b =
          previous_.isNull() ? nullptr : reinterpret_cast<const QRgb*>(previous_.constScanLine(y));
      for (int x = changed.left(); x <= changed.right(); ++x) {
        out.indices.push_back(b != nullptr && a[x] == b[x] ? kUnchanged : indexOf(a[x]));
      }
    }
  }
  if (!error_.ok()) return;
  // The global table while it holds every colour met, a local one after.
  if (palette_.size() < kGlobalColours) {
    std::replace(out.indices.begin(), out.indices.end(), kUnchanged,
                 static_cast<std::uint8_t>(kGlobalColours - 1));
  } else {
    out.localPalette = tableOf(palette_, kLocalColours);
    out.transparentIndex = static_cast<int>(kLocalColours - 1);
  }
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
