// The puck window: borderless, stay on top, never focused, showing the
// panel and the dancer in its picture box, animating on the frame schedule
// with one single-shot precise timer. Paints only on the user-interface
// thread, and only the box when a frame changes.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "gif/decode.h"
#include "show/puck_animation.h"

namespace desktop {

class PuckWindow final : public QWidget {
 public:
  // `onFrame(index)` is told of each frame as its turn begins (for the trace).
  // REQUIRES: `dancer` has at least one frame; it and `clock` outlive the window.
  PuckWindow(const gif::GifAnimation& dancer, const QElapsedTimer& clock,
             std::function<void(std::size_t)> onFrame);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void frameBegan(std::size_t index);
  void scheduleNext();

  const QElapsedTimer& clock_;
  std::function<void(std::size_t)> onFrame_;
  show::PuckAnimation animation_;
  QTimer frameTimer_;
  bool started_ = false;
};

}  // namespace desktop
