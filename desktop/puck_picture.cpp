#include "desktop/puck_picture.h"

#include "desktop/descriptions.h"

namespace desktop {

void fillPuckBox(const pictures::Canvas& composition, QImage& box) {
  const pictures::Canvas scaled = pictures::scaleNearest(composition, box.width(), box.height());
  // A GIF pixel is opaque or transparent; transparent ones (none in the
  // dancer) show the panel.
  const QRgb panel = kPanelColour.rgb();
  for (int y = 0; y < scaled.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(box.scanLine(y));
    for (int x = 0; x < scaled.width; ++x) {
      const pictures::Argb c = scaled.pixels[static_cast<std::size_t>(y) * scaled.width + x];
      row[x] = (c >> 24) != 0 ? c : panel;
    }
  }
}

void paintPuckWindow(QPainter& p, QSize window, const QImage& box) {
  p.fillRect(QRect(QPoint(0, 0), window), kPuckFormColour);
  // The panel is larger than the window from the first tick on: the window
  // shows its left 125 columns and top 121 rows.
  p.fillRect(kPanel1, kPanelColour);
  // Two raised bevels of one pixel: light above and left, dark below and right.
  for (const QRect bevel : {kPanel1, kPanel1.adjusted(1, 1, -1, -1)}) {
    p.setPen(QPen(Qt::white, 0));
    p.drawLine(bevel.topLeft(), bevel.topRight());
    p.drawLine(bevel.topLeft(), bevel.bottomLeft());
    p.setPen(QPen(QColor(128, 128, 128), 0));
    p.drawLine(bevel.bottomLeft(), bevel.bottomRight());
    p.drawLine(bevel.topRight(), bevel.bottomRight());
  }
  p.drawImage(kImage1.topLeft(), box);
}

}  // namespace desktop
