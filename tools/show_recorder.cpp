/*
 * Paints the desktop scene of a rally into an off-screen image, tick by tick, and packs these
 * images into an animated GIF that stores only differences. ShowRenderer::render repaints image_
 * from back to front, working in court pixels that scaled() or the painter's transform turns into
 * picture pixels, while composer_ and schedule_ carry the figure's animation from one call to the
 * next. GifRecording::add compares a frame with previous_ and keeps the changed rectangle as
 * indices into palette_, which grows as new colours turn up. finish() hands the palette and the
 * collected frames to the GIF writer.
 */
#include "tools/show_recorder.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "desktop/descriptions.h"
#include "desktop/puck_picture.h"
#include "pictures/pixel_font.h"

namespace recorder {
namespace {

// A frame as the window manager of the tests (openbox) draws it around a
// window with a title bar: one pixel at the sides and the bottom, 20 above.
constexpr int kBorder = 1, kTitle = 20;

const QColor kBackdrop(58, 110, 165);
const QColor kFrameDark(64, 64, 72);
const QColor kTitleInactive(196, 204, 218);
const QColor kTitleActive(80, 120, 180);
const QColor kButtonFace(212, 208, 200);
const QColor kButtonShadow(128, 128, 128);
constexpr QRgb kTransparentKey = 0xffff00ffu;  // never drawn
// The last of the 256 palette entries, which leaves indices 0 to 254 for colours that are drawn.
constexpr int kTransparentIndex = 255;

}  // namespace

ShowRenderer::ShowRenderer(const rally::Court& court, const pictures::GifAnimation& dancer,
                           double scale)
    : court_(court),
      scale_(scale),
      composer_(dancer),
      schedule_(dancer),
      box_(desktop::kImage1.size(), QImage::Format_RGB32),
      image_(std::max(1, static_cast<int>(std::lround(court.Width * scale))),
             std::max(1, static_cast<int>(std::lround(court.Height * scale))),
             QImage::Format_RGB32) {}

// Rounds the edges, not the sizes, so rectangles that share an edge in the court still share it in
// the picture. At scale 0.25, left 10 and width 10 give the edges 3 (from 2.5) and 5, hence a
// width of 2. Anything thinner than a pixel still gets one.
QRect ShowRenderer::scaled(const QRect& r) const {
  auto at = [this](int v) { return static_cast<int>(std::lround(v * scale_)); };
  const int left = at(r.left()), top = at(r.top());
  return {left, top, std::max(1, at(r.left() + r.width()) - left),
          std::max(1, at(r.top() + r.height()) - top)};
}

// Three nested fills, each over the one before: what stays visible of the first is the border, of
// the second the title strip. An outer size of 100 x 60 leaves a client area of 98 x 38.
QRect ShowRenderer::drawFramedWindow(const QRect& outer, QColor title, QColor client) {
  const QRect area = outer.adjusted(kBorder, kTitle + kBorder, -kBorder, -kBorder);
  QPainter p(&image_);
  p.fillRect(scaled(outer), kFrameDark);
  p.fillRect(scaled(outer.adjusted(kBorder, kBorder, -kBorder, -kBorder)), title);
  p.fillRect(scaled(area), client);
  return area;
}

void ShowRenderer::drawPuckWindow(const QRect& outer) {
  desktop::fillPuckBox(composer_.canvas(), box_);
  QPainter p(&image_);
  // Set before the transform, because scaled() already yields picture pixels; after p.scale() the
  // clip would be shrunk twice.
  p.setClipRect(scaled(outer));
  p.scale(scale_, scale_);
  p.translate(outer.topLeft());
  desktop::paintPuckWindow(p, outer.size(), box_);
}

void ShowRenderer::drawBar(const QRect& outer) {
  using namespace desktop;
  const QRect client = drawFramedWindow(outer, kTitleActive, Qt::black);
  for (const auto& [button, label] : {std::pair{kButton2, "About"}, {kButton1, "Close"}}) {
    const QRect r = scaled(button.translated(client.topLeft()));
    QPainter b(&image_);
    b.fillRect(r, kButtonShadow);
    // Leaves one pixel of shadow showing at the right and bottom edges.
    b.fillRect(r.adjusted(0, 0, -1, -1), kButtonFace);
    // Qt allows one active painter per image, and another is opened on image_ below.
    b.end();
    // The label in our pixel font, clipped to its button.
    QImage face = image_.copy(r);
    const int w = pictures::pixelTextWidth(label, 1);
    pictures::drawPixelText(face, (r.width() - w) / 2, (r.height() - 7) / 2, label, Qt::black, 1);
    QPainter(&image_).drawImage(r.topLeft(), face);
  }
}

const QImage& ShowRenderer::render(std::uint64_t tick, const rally::Rally& r) {
  using namespace desktop;
  const pictures::Millis now = static_cast<pictures::Millis>(tick) * kTickMs;
  // The figure runs on its own schedule from the puck window's first paint,
  // at start-up, as an ideal timer would step it.
  if (!animating_) {
    composer_.paint(schedule_.start(0));
    animating_ = true;
  }
  // A tick can pass several due times. Each step is painted in turn, since GIF frames may build on
  // those before them, and each is advanced at its own due time so that delays do not drift to the
  // tick grid.
  while (schedule_.nextDue() && *schedule_.nextDue() <= now) {
    composer_.paint(schedule_.advance(*schedule_.nextDue()));
  }

  const bool bar = now >= kBarDelayMs;
  // Until the bar, the maximized black main window lies under the rest.
  image_.fill(bar ? kBackdrop : QColor(Qt::black));
  if (tick == 0) {
    // As created: at their description places, client size plus frame.
    auto created = [](const Description& d, int extraW, int extraH) {
      return QRect(d.left, d.top, d.clientWidth + extraW, d.clientHeight + extraH);
    };
    drawFramedWindow(created(kFormvanster, 2 * kBorder, kTitle + 2 * kBorder), kTitleInactive,
                     Qt::red);
    drawFramedWindow(created(kFormhoger, 2 * kBorder, kTitle + 2 * kBorder), kTitleInactive,
                     Qt::white);
    drawPuckWindow(created(kFormpuck, 0, 0));
  } else {
    drawFramedWindow({QPoint(r.SpRed.Left, r.SpRed.Top), kPaddleWindowSize}, kTitleInactive,
                     Qt::red);
    drawFramedWindow({QPoint(r.SpGreen.Left, r.SpGreen.Top), kPaddleWindowSize}, kTitleInactive,
                     Qt::white);
    drawPuckWindow({QPoint(r.Puck.Left, r.Puck.Top), kPuckWindowSize});
  }
  // Painted last, so that it covers the windows it overlaps.
  if (bar) drawBar(barBounds(court_.Width));
  return image_;
}

GifRecording::GifRecording(int width, int height, int delay)
    : width_(width), height_(height), delay_(delay) {}

// Looks the colour up and appends it when new. Entries never move, so indices already stored in
// earlier frames stay valid. The alpha byte is forced to opaque so that it cannot split one colour
// into two entries.
std::uint8_t GifRecording::indexOf(QRgb colour) {
  colour |= 0xff000000u;
  const auto found = std::find(palette_.begin(), palette_.end(), colour);
  if (found != palette_.end()) return static_cast<std::uint8_t>(found - palette_.begin());
  // With 255 entries taken, the next index would be the transparent one.
  if (palette_.size() == kTransparentIndex) {
    throw std::runtime_error("the show has more than 255 colours");
  }
  palette_.push_back(colour);
  return static_cast<std::uint8_t>(palette_.size() - 1);
}

void GifRecording::add(const QImage& frame) {
  // The smallest rectangle that changed; a frame without change is one
  // transparent pixel, so that every tick keeps its own frame.
  QRect changed = frame.rect();
  if (!previous_.isNull()) {
    // The bounds start inside out, so right still being -1 after the scan means that no pixel
    // differed. Changes at (3,5) and (8,6) give a rectangle of 6 x 2, as QRect includes both
    // corners.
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
  pictures::GifFrameOut out{0, 0, 1, 1, delay_, {kTransparentIndex}};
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
  // A deep copy, because the renderer draws the next tick into the very image it returned.
  previous_ = frame.copy();
}

// Pads a copy of the palette with black to 256 entries, so the recording itself is left as it was.
QByteArray GifRecording::finish() const {
  std::vector<QRgb> palette = palette_;
  palette.resize(256, 0xff000000u);
  palette[kTransparentIndex] = kTransparentKey;
  return pictures::writeGif(width_, height_, palette, kTransparentIndex, frames_);
}

}  // namespace recorder
