#include "desktop/puck_window.h"

#include <QPaintEvent>
#include <QPainter>

#include "desktop/descriptions.h"
#include "desktop/puck_picture.h"

namespace desktop {

PuckWindow::PuckWindow(const pictures::GifAnimation& animation, const QElapsedTimer& clock,
                       std::function<void(std::size_t)> onFrame)
    : clock_(clock),
      onFrame_(std::move(onFrame)),
      composer_(animation),
      schedule_(animation),
      box_(kImage1.size(), QImage::Format_RGB32) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette p = palette();
  p.setColor(QPalette::Window, kPuckFormColour);
  setPalette(p);
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, [this] {
    showFrame(schedule_.advance(clock_.elapsed()));
    scheduleNext();
  });
}

void PuckWindow::showFrame(std::size_t index) {
  if (onFrame_) onFrame_(index);
  composer_.paint(index);
  fillPuckBox(composer_.canvas(), box_);
  update(kImage1);
}

void PuckWindow::scheduleNext() {
  if (const auto due = schedule_.nextDue()) {
    frameTimer_.start(static_cast<int>(std::max<qint64>(0, *due - clock_.elapsed())));
  }
}

void PuckWindow::paintEvent(QPaintEvent* event) {
  if (!started_) {
    // The animation starts at the first paint, with frame 0 painted at once.
    started_ = true;
    showFrame(schedule_.start(clock_.elapsed()));
    scheduleNext();
  }
  QPainter p(this);
  if (kImage1.contains(event->rect())) {  // a new frame: the box alone
    p.drawImage(kImage1.topLeft(), box_);
    return;
  }
  paintPuckWindow(p, size(), box_);
}

}  // namespace desktop
