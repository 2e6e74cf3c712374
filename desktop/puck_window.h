// The puck window: borderless, stay on top, never focused, showing the
// panel and the dancer in its picture box, animating on the frame schedule
// with one single-shot precise timer. Where the X server can hold its
// pictures, each frame's whole picture is handed over for the server to
// show (drawOnServer); else it paints, only the box when a frame changes.
// User-interface thread only.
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

  // From now on the window is drawn by `show(picture)`, at once and at
  // every frame: the picture is the window's content in court pixels, as
  // large as the window can become; nothing is painted.
  void drawOnServer(std::function<void(const QImage&)> show);
  // The window was first exposed (what a first paint is where the server
  // draws it): the animation starts.
  void exposed();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void begin();
  void frameBegan(std::size_t index);
  void scheduleNext();
  QImage picture() const;

  const QElapsedTimer& clock_;
  std::function<void(std::size_t)> onFrame_;
  std::function<void(const QImage&)> show_;
  show::PuckAnimation animation_;
  QTimer frameTimer_;
  bool started_ = false;
};

}  // namespace desktop
