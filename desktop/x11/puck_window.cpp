#include "x11/puck_window.h"

#include <QPaintEvent>
#include <QPainter>

#include "show/descriptions.h"
#include "show/puck_animation.h"

namespace x11 {

PuckWindow::PuckWindow(std::function<void()> firstPaint)
    : firstPaint_(std::move(firstPaint)), box_(show::kPuckPictureBox.size(), QImage::Format_RGB32) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette p = palette();
  p.setColor(QPalette::Window, show::kPuckFormColour);
  setPalette(p);
  box_.fill(show::kPanelColour);
}

void PuckWindow::showBox(QImage box) {
  box_ = std::move(box);
  update(show::kPuckPictureBox);
}

void PuckWindow::paintEvent(QPaintEvent* event) {
  if (!painted_) {
    painted_ = true;
    firstPaint_();
  }
  QPainter p(this);
  if (show::kPuckPictureBox.contains(event->rect())) {  // a new frame: the box alone
    p.drawImage(show::kPuckPictureBox.topLeft(), box_);
    return;
  }
  if (devicePixelRatioF() == 1) {
    show::paintPuckWindow(p, size(), box_);
    return;
  }
  // On a scaled screen: painted at one pixel a court pixel and then
  // enlarged like the picture, so that the one-pixel bevels grow with it.
  QImage courtPixels(size(), QImage::Format_RGB32);
  QPainter c(&courtPixels);
  show::paintPuckWindow(c, size(), box_);
  c.end();
  p.drawImage(QPoint(0, 0), courtPixels);
}

}  // namespace x11
