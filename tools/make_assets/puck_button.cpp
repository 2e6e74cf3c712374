/*
 * Paints a glossy push-button with the word EXIT on it and returns it as a picture. The layers go
 * on from back to front: a vertical gradient in a rounded rectangle, a fading gloss, the rim, and
 * last the lettering. The letters are built from rectangles and slanted bars as one path, so no
 * font is needed.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "make_assets/pictures.h"

namespace assets {
namespace {

// Serif capitals E, X, I, T as filled paths, 22 pixels high, from (x, top).
QPainterPath exitLettering(qreal x, qreal top) {
  QPainterPath path;
  // Strokes of a letter overlap; the default odd-even rule would leave holes there. All pieces run
  // clockwise, so their windings add up and never cancel.
  path.setFillRule(Qt::WindingFill);
  auto box = [&](qreal left, qreal y, qreal w, qreal h) { path.addRect(left, top + y, w, h); };
  // E
  box(x - 1, 0, 14, 3);
  box(x + 1, 0, 4, 22);
  box(x - 1, 19, 15, 3);
  box(x + 1, 9, 9, 3);
  box(x + 11, 0, 2, 6);
  box(x + 12, 16, 2, 6);
  box(x + 8, 7, 2, 7);
  x += 17;
  // X: a thick and a thin diagonal, with serifs.
  QPolygonF thick({{x + 1, top}, {x + 6, top}, {x + 16, top + 22}, {x + 11, top + 22}});
  QPolygonF thin({{x + 13, top}, {x + 15, top}, {x + 4, top + 22}, {x + 2, top + 22}});
  path.addPolygon(thick);
  path.closeSubpath();
  path.addPolygon(thin);
  path.closeSubpath();
  box(x - 1, 0, 9, 2);
  box(x + 10, 0, 8, 2);
  box(x - 1, 20, 8, 2);
  box(x + 9, 20, 9, 2);
  x += 21;
  // I
  box(x, 0, 10, 2);
  box(x + 3, 0, 4, 22);
  box(x, 20, 10, 2);
  x += 13;
  // T
  box(x, 0, 16, 3);
  box(x, 0, 2, 6);
  box(x + 14, 0, 2, 6);
  box(x + 6, 0, 4, 22);
  box(x + 3, 20, 10, 2);
  return path;
}

}  // namespace

QImage puckButton() {
  QImage image(100, 50, QImage::Format_RGB32);
  image.fill(QColor(192, 192, 192));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset so that the rim, 0.75 pixels to either side of this edge, stays within the picture.
  const QRectF body(1.5, 1.5, 97, 47);
  QPainterPath shape;
  shape.addRoundedRect(body, 11, 11);
  QLinearGradient fill(0, 1.5, 0, 48.5);
  fill.setColorAt(0.0, QColor(138, 156, 186));
  fill.setColorAt(0.47, QColor(244, 246, 250));
  fill.setColorAt(0.50, QColor(52, 50, 58));  // the dark horizon
  fill.setColorAt(0.54, QColor(170, 150, 128));
  fill.setColorAt(1.0, QColor(118, 98, 82));
  p.fillPath(shape, fill);
  // Gloss across the upper half.
  QLinearGradient gloss(0, 3, 0, 22);
  // The gradient ends at 22 but the gloss shape at 20.5, so a trace of white remains at its lower
  // edge.
  gloss.setColorAt(0, QColor(255, 255, 255, 170));
  gloss.setColorAt(1, QColor(255, 255, 255, 0));
  QPainterPath glossShape;
  glossShape.addRoundedRect(QRectF(8, 3.5, 84, 17), 8, 8);
  p.fillPath(glossShape, gloss);
  p.setPen(QPen(QColor(64, 60, 60), 1.5));
  p.drawPath(shape);
  // The letters span x = 16 to 84 and y = 14 to 36, which centres them on the 100 x 50 button.
  p.fillPath(exitLettering(17, 14), Qt::black);
  return image;
}

}  // namespace assets
