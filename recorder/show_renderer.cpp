#include "recorder/show_renderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "recorder/pixel_font.h"
#include "show/descriptions.h"
#include "show/timeline.h"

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

}  // namespace

ShowRenderer::ShowRenderer(const rally::Court& court, const gif::GifAnimation& dancer, double scale)
    : court_(court),
      scale_(scale),
      puck_(dancer),
      image_(pictureSize(court, scale), QImage::Format_RGB32) {}

QSize ShowRenderer::pictureSize(const rally::Court& court, double scale) {
  return {std::max(1, static_cast<int>(std::lround(court.Width * scale))),
          std::max(1, static_cast<int>(std::lround(court.Height * scale)))};
}

QRect ShowRenderer::scaled(const QRect& r) const {
  auto at = [this](int v) { return static_cast<int>(std::lround(v * scale_)); };
  const int left = at(r.left()), top = at(r.top());
  return {left, top, std::max(1, at(r.left() + r.width()) - left),
          std::max(1, at(r.top() + r.height()) - top)};
}

QRect ShowRenderer::drawFramedWindow(const QRect& outer, QColor title, QColor client) {
  const QRect area = outer.adjusted(kBorder, kTitle + kBorder, -kBorder, -kBorder);
  QPainter p(&image_);
  p.fillRect(scaled(outer), kFrameDark);
  p.fillRect(scaled(outer.adjusted(kBorder, kBorder, -kBorder, -kBorder)), title);
  p.fillRect(scaled(area), client);
  return area;
}

void ShowRenderer::drawPuckWindow(const QRect& outer) {
  QPainter p(&image_);
  p.setClipRect(scaled(outer));
  p.scale(scale_, scale_);
  p.translate(outer.topLeft());
  show::paintPuckWindow(p, outer.size(), puck_.box());
}

void ShowRenderer::drawBar(const QRect& outer) {
  const QRect client = drawFramedWindow(outer, kTitleActive, Qt::black);
  for (const auto& [button, label] :
       {std::pair{show::kAboutButton, "About"}, {show::kCloseButton, "Close"}}) {
    const QRect r = scaled(button.translated(client.topLeft()));
    QPainter b(&image_);
    b.fillRect(r, kButtonShadow);
    b.fillRect(r.adjusted(0, 0, -1, -1), kButtonFace);
    b.end();
    // The label in our pixel font, clipped to its button.
    QImage face = image_.copy(r);
    const int w = pixelTextWidth(label, 1);
    drawPixelText(face, (r.width() - w) / 2, (r.height() - 7) / 2, label, Qt::black, 1);
    QPainter(&image_).drawImage(r.topLeft(), face);
  }
}

const QImage& ShowRenderer::render(std::uint64_t tick, const rally::Rally& r) {
  using namespace show;
  if (image_.isNull()) return image_;  // no memory for the picture: nothing to paint on
  const gif::Millis now = static_cast<gif::Millis>(tick) * kGameTimerMs;
  // The figure runs on its own schedule from the puck window's first paint,
  // at start-up, as an ideal timer would step it.
  if (!animating_) {
    puck_.start(0);
    animating_ = true;
  }
  while (puck_.nextDue() && *puck_.nextDue() <= now) puck_.advance(*puck_.nextDue());

  const bool bar = barIsUp(now);
  // Until the bar, the maximized black main window lies under the rest.
  image_.fill(bar ? kBackdrop : QColor(Qt::black));
  if (tick == 0) {
    // As created: at their description places, client size plus frame.
    auto created = [](const Description& d, int extraW, int extraH) {
      return QRect(d.left, d.top, d.clientWidth + extraW, d.clientHeight + extraH);
    };
    drawFramedWindow(created(kRightPaddleWindow, 2 * kBorder, kTitle + 2 * kBorder), kTitleInactive,
                     Qt::red);
    drawFramedWindow(created(kLeftPaddleWindow, 2 * kBorder, kTitle + 2 * kBorder), kTitleInactive,
                     Qt::white);
    drawPuckWindow(created(kPuckWindow, 0, 0));
  } else {
    drawFramedWindow({QPoint(r.SpRed.Left, r.SpRed.Top), kPaddleWindowSize}, kTitleInactive,
                     Qt::red);
    drawFramedWindow({QPoint(r.SpGreen.Left, r.SpGreen.Top), kPaddleWindowSize}, kTitleInactive,
                     Qt::white);
    drawPuckWindow({QPoint(r.Puck.Left, r.Puck.Top), kPuckWindowSize});
  }
  if (bar) drawBar(barBounds(court_.Width));
  return image_;
}

}  // namespace recorder
