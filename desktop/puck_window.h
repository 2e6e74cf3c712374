// The puck's window content: `Panel1` with its raised bevels and `Image1`,
// the dancer's composition scaled into a 121 x 129 box, animating on the
// frame schedule with one single-shot precise timer. Paints only on the
// user-interface thread, and only the box when a frame changes.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "pictures/compose.h"
#include "pictures/frame_schedule.h"
#include "pictures/gif.h"

namespace desktop {

class PuckWindow : public QWidget {
 public:
  // `onFrame(index)` is told of each frame as its turn begins (for the trace).
  // REQUIRES: `animation` has at least one frame and outlives the window.
  PuckWindow(const pictures::GifAnimation& animation, const QElapsedTimer& clock,
             std::function<void(std::size_t)> onFrame);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showFrame(std::size_t index);
  void scheduleNext();

  const QElapsedTimer& clock_;
  std::function<void(std::size_t)> onFrame_;
  pictures::Composer composer_;
  pictures::FrameSchedule schedule_;
  QImage box_;
  QTimer frameTimer_;
  bool started_ = false;
};

}  // namespace desktop
