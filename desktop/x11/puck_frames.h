// The puck window's frames, from one owner: the animation on its frame
// schedule, the window's picture for each frame, and, where the X server
// can hold them, the pictures on the server (WindowPictures), each shown by
// one small request. Driven by the game timer's thread: the program starts
// it at the window's first exposure or paint and calls next() when the
// frame it was told is due. Shared state: every call with the lock held.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <memory>
#include <optional>

#include "desktop/trace.h"
#include "gif/decode.h"
#include "show/puck_animation.h"
#include "x11/pictures.h"

namespace x11 {

class PuckFrames {
 public:
  // REQUIRES: `dancer` has at least one frame; it, `clock` and `trace`
  // outlive this.
  PuckFrames(const gif::GifAnimation& dancer, const QElapsedTimer& clock, desktop::Trace& trace);

  // From now on each frame is shown on `pictures`, and the window's picture
  // is there at once.
  void showOn(std::unique_ptr<WindowPictures> pictures);
  WindowPictures* pictures() { return pictures_.get(); }
  // The pictures given up: the window they were on goes, and until showOn()
  // again the window paints the box itself.
  void dropPictures() { pictures_.reset(); }

  bool started() const { return started_; }
  // Frame 0's turn begins now. REQUIRES: !started().
  void begin();
  // The next frame's turn has come. REQUIRES: started().
  void next();
  // When the next frame is due on the clock; nullopt before begin() and
  // once the animation has stopped.
  std::optional<gif::Millis> nextDue() const { return animation_.nextDue(); }
  // The picture box as the current frame shows it, for a window that
  // paints it itself.
  const QImage& box() { return animation_.box(); }

 private:
  void began(std::size_t index);
  // The window's content in court pixels, as large as the window can become.
  QImage picture();

  const QElapsedTimer& clock_;
  desktop::Trace& trace_;
  show::PuckAnimation animation_;
  std::unique_ptr<WindowPictures> pictures_;
  bool started_ = false;
};

}  // namespace x11
