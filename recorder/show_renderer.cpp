#include "recorder/show_renderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "recorder/show_painter.h"
#include "show/descriptions.h"
#include "show/timeline.h"

namespace recorder {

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
  return scaledRect(r, scale_);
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

  ShowScene scene;
  scene.barUp = barIsUp(now);
  scene.bar = barBounds(court_.Width);
  scene.puckBox = &puck_.box();
  if (tick == 0) {
    // As created: at their description places, client size plus frame.
    auto created = [](const Description& d, int extraW, int extraH) {
      return QRect(d.left, d.top, d.clientWidth + extraW, d.clientHeight + extraH);
    };
    const int w = 2 * kFrameBorder, h = kFrameTitle + 2 * kFrameBorder;
    scene.red = created(kRightPaddleWindow, w, h);
    scene.white = created(kLeftPaddleWindow, w, h);
    scene.puck = created(kPuckWindow, 0, 0);
  } else {
    scene.red = {QPoint(r.SpRed.Left, r.SpRed.Top), kPaddleWindowSize};
    scene.white = {QPoint(r.SpGreen.Left, r.SpGreen.Top), kPaddleWindowSize};
    scene.puck = {QPoint(r.Puck.Left, r.Puck.Top), kPuckWindowSize};
  }
  QPainter painter(&image_);
  paintShow(painter, scene, scale_);
  return image_;
}

}  // namespace recorder
