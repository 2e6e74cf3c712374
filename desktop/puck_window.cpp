#include "desktop/puck_window.h"

#include <QPaintEvent>
#include <QPainter>

#include "desktop/descriptions.h"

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
  const pictures::Canvas scaled =
      pictures::scaleNearest(composer_.canvas(), kImage1.width(), kImage1.height());
  // A GIF pixel is opaque or transparent; transparent ones (none in the
  // dancer) show the panel.
  const QRgb panel = kPanelColour.rgb();
  for (int y = 0; y < scaled.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(box_.scanLine(y));
    for (int x = 0; x < scaled.width; ++x) {
      const pictures::Argb c = scaled.pixels[static_cast<std::size_t>(y) * scaled.width + x];
      row[x] = (c >> 24) != 0 ? c : panel;
    }
  }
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
  p.fillRect(rect(), kPuckFormColour);
  p.fillRect(kPanel1, kPanelColour);
  // Two raised bevels of one pixel: light above and left, dark below and right.
  for (const QRect bevel : {kPanel1, kPanel1.adjusted(1, 1, -1, -1)}) {
    p.setPen(Qt::white);
    p.drawLine(bevel.topLeft(), bevel.topRight());
    p.drawLine(bevel.topLeft(), bevel.bottomLeft());
    p.setPen(QColor(128, 128, 128));
    p.drawLine(bevel.bottomLeft(), bevel.bottomRight());
    p.drawLine(bevel.topRight(), bevel.bottomRight());
  }
  p.drawImage(kImage1.topLeft(), box_);
}

}  // namespace desktop
