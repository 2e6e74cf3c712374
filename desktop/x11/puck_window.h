// The puck window's widget: borderless, stay on top, never focused. Where
// the X server holds its pictures (PuckFrames) it paints nothing; else it
// paints the picture box it was last handed, and only the box when a frame
// changes. User-interface thread only; it takes no lock.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace x11 {

class PuckWindow final : public QWidget {
 public:
  // `firstPaint()` is called at the window's first paint, where the
  // animation starts.
  explicit PuckWindow(std::function<void()> firstPaint);

  // The picture box shows `box` from now on. REQUIRES: the box's size.
  void showBox(QImage box);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> firstPaint_;
  bool painted_ = false;
  QImage box_;
};

}  // namespace x11
