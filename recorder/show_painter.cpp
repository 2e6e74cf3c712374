/*
 * Paints one moment of the show back to front, so a later window covers an earlier one: backdrop,
 * red paddle, white paddle, puck, bar. Court rectangles become picture pixels through scaledRect.
 * At scale 1, paintShow copies the window pictures its caller has kept; otherwise it draws the
 * windows afresh. The same drawing helpers serve both ways, which keeps a stored picture and a
 * fresh drawing alike.
 */
#include "recorder/show_painter.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "recorder/pixel_font.h"
#include "show/descriptions.h"
#include "show/puck_animation.h"

namespace recorder {
namespace {

const QColor kBackdrop(58, 110, 165);
const QColor kFrameDark(64, 64, 72);
const QColor kTitleInactive(196, 204, 218);
const QColor kTitleActive(80, 120, 180);
const QColor kButtonFace(212, 208, 200);
const QColor kButtonShadow(128, 128, 128);

void drawFramedWindow(QPainter& p, double scale, const QRect& outer, QColor title, QColor client) {
  p.fillRect(scaledRect(outer, scale), kFrameDark);
  // The title colour fills all the inside; the client fill then leaves only the strip of
  // kFrameTitle rows showing.
  p.fillRect(
      scaledRect(outer.adjusted(kFrameBorder, kFrameBorder, -kFrameBorder, -kFrameBorder), scale),
      title);
  p.fillRect(scaledRect(framedClient(outer), scale), client);
}

void drawPuckWindow(QPainter& p, double scale, const QRect& outer, const QImage& box) {
  p.save();
  // Set before the painter is scaled, so the clip is in picture pixels and rounds like the other
  // windows. Intersecting keeps the caller's own clip in force.
  p.setClipRect(scaledRect(outer, scale), Qt::IntersectClip);
  p.scale(scale, scale);
  p.translate(outer.topLeft());
  show::paintPuckWindow(p, outer.size(), box);
  p.restore();
}

void drawBar(QPainter& p, double scale, const QRect& outer) {
  drawFramedWindow(p, scale, outer, kTitleActive, Qt::black);
  const QRect client = framedClient(outer);
  for (const auto& [button, label] :
       {std::pair{show::kAboutButton, "About"}, {show::kCloseButton, "Close"}}) {
    const QRect r = scaledRect(button.translated(client.topLeft()), scale);
    // The face with its shadow, and the label in our pixel font clipped to it.
    QImage face(r.size(), QImage::Format_RGB32);
    face.fill(kButtonShadow);
    {
      // This painter ends with the block, before drawPixelText writes to the same image.
      QPainter f(&face);
      f.fillRect(QRect(QPoint(), r.size()).adjusted(0, 0, -1, -1), kButtonFace);
    }
    const int w = pixelTextWidth(label, 1);
    // The label does not shrink with `scale`. One wider than its face starts at a negative x: 30
    // on 20 gives -5, losing both ends.
    drawPixelText(face, (r.width() - w) / 2, (r.height() - 7) / 2, label, Qt::black, 1);
    p.drawImage(r.topLeft(), face);
  }
}

}  // namespace

QColor backdropColour(const ShowScene& scene) {
  return scene.barUp ? kBackdrop : QColor(Qt::black);
}

QImage puckWindowPicture(QSize outer, const QImage& box) {
  QImage picture(outer, QImage::Format_RGB32);
  QPainter p(&picture);
  show::paintPuckWindow(p, outer, box);
  return picture;
}

QImage paddleWindowPicture(QSize outer, Paddle paddle) {
  QImage picture(outer, QImage::Format_RGB32);
  QPainter p(&picture);
  drawFramedWindow(p, 1, QRect(QPoint(), outer), kTitleInactive,
                   paddle == Paddle::Red ? Qt::red : Qt::white);
  return picture;
}

QRect scaledRect(const QRect& r, double scale) {
  auto at = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  // Rounds edges, not sizes, so rectangles that touch in the court still touch when scaled. At
  // 0.25, left 10 and width 5 give edges 3 and 4, hence width 1.
  const int left = at(r.left()), top = at(r.top());
  return {left, top, std::max(1, at(r.left() + r.width()) - left),
          std::max(1, at(r.top() + r.height()) - top)};
}

void paintShow(QPainter& p, const ShowScene& scene, double scale, const QRegion* only) {
  const auto wanted = [&](const QRect& court) {
    return only == nullptr || only->intersects(scaledRect(court, scale));
  };
  // Until the bar, the maximized black main window lies under the rest.
  if (scene.backdrop) {
    p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), backdropColour(scene));
  }
  for (const auto& [shown, outer, kept, client] :
       {std::tuple{scene.redShown, scene.red, scene.redWindow, QColor(Qt::red)},
        {scene.whiteShown, scene.white, scene.whiteWindow, QColor(Qt::white)}}) {
    if (!shown || !wanted(outer)) continue;
    // The kept picture's size is not compared with `outer`: the caller must renew it when the
    // window's size changes.
    if (kept != nullptr && scale == 1) {
      p.drawImage(outer.topLeft(), *kept);
    } else {
      drawFramedWindow(p, scale, outer, kTitleInactive, client);
    }
  }
  if (scene.puckShown && scene.puckWindow != nullptr && scale == 1 && wanted(scene.puck)) {
    p.drawImage(scene.puck.topLeft(), *scene.puckWindow);
  } else if (scene.puckShown && scene.puckBox != nullptr && wanted(scene.puck)) {
    drawPuckWindow(p, scale, scene.puck, *scene.puckBox);
  }
  if (scene.barUp && scene.showBar && wanted(scene.bar)) drawBar(p, scale, scene.bar);
}

}  // namespace recorder
