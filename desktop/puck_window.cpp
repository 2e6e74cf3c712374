#include "desktop/puck_window.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "show/descriptions.h"

namespace desktop {

PuckWindow::PuckWindow(const gif::GifAnimation& dancer, const QElapsedTimer& clock,
                       std::function<void(std::size_t)> onFrame)
    : clock_(clock), onFrame_(std::move(onFrame)), animation_(dancer) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette p = palette();
  p.setColor(QPalette::Window, show::kPuckFormColour);
  setPalette(p);
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, [this] {
    frameBegan(animation_.advance(clock_.elapsed()));
    scheduleNext();
  });
}

void PuckWindow::frameBegan(std::size_t index) {
  if (onFrame_) onFrame_(index);
  update(show::kPuckPictureBox);
}

void PuckWindow::scheduleNext() {
  if (const auto due = animation_.nextDue()) {
    frameTimer_.start(static_cast<int>(std::max<qint64>(0, *due - clock_.elapsed())));
  }
}

void PuckWindow::paintEvent(QPaintEvent* event) {
  if (!started_) {
    // The animation starts at the first paint, with frame 0 painted at once.
    started_ = true;
    frameBegan(animation_.start(clock_.elapsed()));
    scheduleNext();
  }
  QPainter p(this);
  if (show::kPuckPictureBox.contains(event->rect())) {  // a new frame: the box alone
    p.drawImage(show::kPuckPictureBox.topLeft(), animation_.box());
    return;
  }
  if (devicePixelRatioF() == 1) {
    show::paintPuckWindow(p, size(), animation_.box());
    return;
  }
  // On a scaled screen: painted at one pixel a court pixel and then
  // enlarged like the picture, so that the one-pixel bevels grow with it.
  QImage courtPixels(size(), QImage::Format_RGB32);
  QPainter c(&courtPixels);
  show::paintPuckWindow(c, size(), animation_.box());
  c.end();
  p.drawImage(QPoint(0, 0), courtPixels);
}

}  // namespace desktop
