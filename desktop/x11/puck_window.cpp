#include "x11/puck_window.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "show/descriptions.h"

namespace x11 {

PuckWindow::PuckWindow(const gif::GifAnimation& dancer, const QElapsedTimer& clock,
                       std::mutex& lock, std::function<void(std::size_t)> onFrame)
    : clock_(clock), lock_(lock), onFrame_(std::move(onFrame)), animation_(dancer) {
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
    const std::lock_guard held(lock_);
    nextFrame();
  });
}

void PuckWindow::drawOnServer(ShowFunction show, std::function<void(gif::Millis)> callAt) {
  show_ = std::move(show);
  callAt_ = std::move(callAt);
  showOnServer();
}

void PuckWindow::nextFrame() {
  frameBegan(animation_.advance(clock_.elapsed()));
  scheduleNext();
}

void PuckWindow::exposed() {
  if (!started_) begin();
}

void PuckWindow::begin() {
  // The animation starts at the first paint, with frame 0 shown at once.
  started_ = true;
  frameBegan(animation_.start(clock_.elapsed()));
  scheduleNext();
}

void PuckWindow::frameBegan(std::size_t index) {
  if (onFrame_) onFrame_(index);
  if (show_) {
    showOnServer();
  } else {
    update(show::kPuckPictureBox);
  }
}

void PuckWindow::showOnServer() {
  show_(animation_.composition(), [this] { return picture(); });
}

QImage PuckWindow::picture() {
  // The panel reaches past every size the window takes.
  const QSize size = show::kPuckPanel.size().expandedTo(
      QSize(show::kPuckWindow.clientWidth, show::kPuckWindow.clientHeight));
  QImage court(size, QImage::Format_RGB32);
  QPainter p(&court);
  show::paintPuckWindow(p, size, animation_.box());
  p.end();
  return court;
}

void PuckWindow::scheduleNext() {
  const auto due = animation_.nextDue();
  if (!due) return;
  if (callAt_) {
    callAt_(*due);
  } else {
    frameTimer_.start(static_cast<int>(std::max<qint64>(0, *due - clock_.elapsed())));
  }
}

void PuckWindow::paintEvent(QPaintEvent* event) {
  const std::lock_guard held(lock_);
  if (!started_) begin();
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

}  // namespace x11
