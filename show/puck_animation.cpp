#include "show/puck_animation.h"

#include "show/descriptions.h"

namespace show {

PuckAnimation::PuckAnimation(const gif::GifAnimation& dancer)
    : composer_(dancer), schedule_(dancer), box_(kPuckPictureBox.size(), QImage::Format_RGB32) {
  box_.fill(kPanelColour);
}

std::size_t PuckAnimation::start(gif::Millis now) {
  const std::size_t index = schedule_.start(now);
  drawIntoBox(index);
  return index;
}

std::size_t PuckAnimation::advance(gif::Millis now) {
  const std::size_t index = schedule_.advance(now);
  drawIntoBox(index);
  return index;
}

void PuckAnimation::drawIntoBox(std::size_t index) {
  composer_.paint(index);
  const gif::Canvas scaled = gif::scaleNearest(composer_.canvas(), box_.width(), box_.height());
  // A GIF pixel is opaque or transparent; transparent ones (none in the
  // dancer) show the panel.
  const QRgb panel = kPanelColour.rgb();
  for (int y = 0; y < scaled.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(box_.scanLine(y));
    for (int x = 0; x < scaled.width; ++x) {
      const gif::Argb c = scaled.pixels[static_cast<std::size_t>(y) * scaled.width + x];
      row[x] = (c >> 24) != 0 ? c : panel;
    }
  }
}

void paintPuckWindow(QPainter& p, QSize window, const QImage& box) {
  p.fillRect(QRect(QPoint(0, 0), window), kPuckFormColour);
  // The panel is larger than the window from the first tick on: the window
  // shows its left 125 columns and top 121 rows.
  p.fillRect(kPuckPanel, kPanelColour);
  // Two raised bevels of one pixel: light above and left, dark below and right.
  for (const QRect bevel : {kPuckPanel, kPuckPanel.adjusted(1, 1, -1, -1)}) {
    p.setPen(QPen(Qt::white, 0));
    p.drawLine(bevel.topLeft(), bevel.topRight());
    p.drawLine(bevel.topLeft(), bevel.bottomLeft());
    p.setPen(QPen(QColor(128, 128, 128), 0));
    p.drawLine(bevel.bottomLeft(), bevel.bottomRight());
    p.drawLine(bevel.topRight(), bevel.bottomRight());
  }
  p.drawImage(kPuckPictureBox.topLeft(), box);
}

}  // namespace show
