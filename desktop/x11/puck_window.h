// The puck window: borderless, stay on top, never focused, showing the
// panel and the dancer in its picture box, animating on the frame schedule.
// Where the X server can hold its pictures, each frame's whole picture is
// handed over for the server to show (drawOnServer), and the frames' times
// are kept by whoever draws; else it paints, only the box when a frame
// changes, with one single-shot precise timer of its own. Every call holds
// the program's lock, which its own timer and paint take; its QWidget side
// is the user-interface thread's.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <mutex>
#include <optional>

#include "gif/decode.h"
#include "show/puck_animation.h"

namespace x11 {

class PuckWindow final : public QWidget {
 public:
  // `onFrame(index)` is told of each frame as its turn begins (for the trace).
  // REQUIRES: `dancer` has at least one frame; it, `clock` and `lock` (the
  // program's) outlive the window.
  PuckWindow(const gif::GifAnimation& dancer, const QElapsedTimer& clock, std::mutex& lock,
             std::function<void(std::size_t)> onFrame);

  // From now on the window is drawn by `show(name, draw)`, at once and at
  // every frame: `draw()` gives the window's content in court pixels, as
  // large as the window can become; `name` is the animation's for it
  // (show::PuckAnimation::composition). Nothing is painted. `callAt(due)` is to
  // have nextFrame() called at `due` on the clock, from any thread, in
  // place of a call not yet made.
  using ShowFunction =
      std::function<void(std::optional<std::size_t>, const std::function<QImage()>&)>;
  void drawOnServer(ShowFunction show, std::function<void(gif::Millis)> callAt);
  // The next frame's turn has come: called by `callAt`'s arrangement, or
  // by the window's own timer where it paints.
  void nextFrame();
  // The window was first exposed (what a first paint is where the server
  // draws it): the animation starts.
  void exposed();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void begin();
  void frameBegan(std::size_t index);
  void scheduleNext();
  void showOnServer();  // REQUIRES: drawOnServer()
  // The window's content in court pixels, as large as the window can become.
  QImage picture();

  const QElapsedTimer& clock_;
  std::mutex& lock_;
  std::function<void(std::size_t)> onFrame_;
  ShowFunction show_;
  std::function<void(gif::Millis)> callAt_;
  show::PuckAnimation animation_;
  QTimer frameTimer_;
  bool started_ = false;
};

}  // namespace x11
