#include "recorder/gif_recording.h"

#include <QRect>
#include <algorithm>

namespace recorder {
namespace {

constexpr gif::Argb kTransparentKey = 0xffff00ffu;  // never drawn
constexpr int kTransparentIndex = 255;

}  // namespace

GifRecording::GifRecording(int width, int height, int delay)
    : width_(width), height_(height), delay_(delay) {}

std::uint8_t GifRecording::indexOf(QRgb colour) {
  colour |= 0xff000000u;
  const auto found = std::find(palette_.begin(), palette_.end(), colour);
  if (found != palette_.end()) return static_cast<std::uint8_t>(found - palette_.begin());
  if (palette_.size() == kTransparentIndex) {
    tooManyColours_ = true;  // finish() says so; the pixel is a placeholder
    return 0;
  }
  palette_.push_back(colour);
  return static_cast<std::uint8_t>(palette_.size() - 1);
}

void GifRecording::add(const QImage& frame) {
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
  gif::GifFrameOut out{0, 0, 1, 1, delay_, {kTransparentIndex}};
  if (!changed.isEmpty()) {
    out = {changed.x(), changed.y(), changed.width(), changed.height(), delay_, {}};
    out.indices.reserve(static_cast<std::size_t>(changed.width()) * changed.height());
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
      const auto* a = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      const auto* b =
          previous_.isNull() ? nullptr : reinterpret_cast<const QRgb*>(previous_.constScanLine(y));
      for (int x = changed.left(); x <= changed.right(); ++x) {
        out.indices.push_back(b != nullptr && a[x] == b[x] ? kTransparentIndex : indexOf(a[x]));
      }
    }
  }
  frames_.push_back(std::move(out));
  previous_ = frame.copy();
}

gif::EncodeResult GifRecording::finish() const {
  if (tooManyColours_) return {{}, "the show has more than 255 colours"};
  std::vector<gif::Argb> palette = palette_;
  palette.resize(256, 0xff000000u);
  palette[kTransparentIndex] = kTransparentKey;
  return gif::encodeGif(width_, height_, palette, kTransparentIndex, frames_);
}

}  // namespace recorder
