#include "window_mode/show_view.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "show/descriptions.h"

namespace window_mode {

ShowView::ShowView(Callbacks callbacks, bool input) : callbacks_(std::move(callbacks)) {
  setWindowTitle(show::kApplicationTitle);
  // Painted whole by paintEvent: nothing for Qt to clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (!input) setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShowView::showScene(const recorder::ShowScene& scene, const QImage& box,
                         const QRegion& changed) {
  scene_ = scene;
  box_ = box;
  scene_.puckBox = &box_;
  if (changed.isNull()) {
    update();
    return;
  }
  update(inWindowPixels(changed, scale_));
}

QRegion inWindowPixels(const QRegion& changed, double scale) {
  // A court pixel a window pixel: nothing is rounded.
  if (scale == 1) return changed;
  QRegion shown;
  for (const QRect& r : changed) shown += recorder::scaledRect(r, scale).adjusted(-1, -1, 1, 1);
  return shown;
}

void ShowView::paintFrom(std::function<void(const QRegion&)> exposed) {
  exposed_ = std::move(exposed);
  setAttribute(Qt::WA_PaintOnScreen);
}

QPaintEngine* ShowView::paintEngine() const {
  return exposed_ ? nullptr : QWidget::paintEngine();
}

void ShowView::paintEvent(QPaintEvent* event) {
  if (exposed_) {
    exposed_(event->region());
    return;
  }
  QPainter painter(this);
  recorder::paintShow(painter, scene_, scale_, &event->region());
}

int ShowView::buttonAt(QPoint at) const {
  const recorder::ShowScene scene = sceneNow_ ? sceneNow_() : scene_;
  if (!scene.barUp || !scene.showBar) return 0;
  const QPoint client = recorder::framedClient(scene.bar).topLeft();
  const QPointF court = QPointF(at) / scale_;
  if (show::kAboutButton.translated(client).contains(court.toPoint())) return 1;
  if (show::kCloseButton.translated(client).contains(court.toPoint())) return 2;
  return 0;
}

void ShowView::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton ? buttonAt(event->position().toPoint()) : 0;
}

void ShowView::mouseReleaseEvent(QMouseEvent* event) {
  // A click: pressed and released on the same button, as a push button takes it.
  const int released = buttonAt(event->position().toPoint());
  const int pressed = pressed_;
  pressed_ = 0;
  if (event->button() != Qt::LeftButton || pressed == 0 || released != pressed) return;
  if (pressed == 1 && callbacks_.about) callbacks_.about();
  if (pressed == 2 && callbacks_.close) callbacks_.close();
}

void ShowView::resizeEvent(QResizeEvent*) {
  if (callbacks_.resized) callbacks_.resized(size());
}

void ShowView::closeEvent(QCloseEvent* event) {
  // The window manager's close box ends the show as "Close" does, which
  // closes the window in its turn.
  if (closing_) return;
  event->ignore();
  if (callbacks_.closeAsked) callbacks_.closeAsked();
}

}  // namespace window_mode
