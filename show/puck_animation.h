// The puck window's picture: the dancer composed frame by frame on its frame
// schedule and scaled into the picture box, and the window's whole content
// (form colour, the panel with its two raised bevels, the box) drawn into
// any QPainter. No widget: the puck window (desktop/) paints it on screen,
// the recorder into its frames. Single-threaded.
#pragma once

#include <QImage>
#include <QPainter>
#include <cstddef>
#include <optional>

#include "gif/compose.h"
#include "gif/decode.h"
#include "gif/frame_schedule.h"

namespace show {

class PuckAnimation {
 public:
  // REQUIRES: `dancer` has at least one frame and outlives this.
  explicit PuckAnimation(const gif::GifAnimation& dancer);

  // Frame 0's turn begins at `now`, and the box shows it. Returns 0.
  std::size_t start(gif::Millis now);
  // When the next frame is due; nullopt before start() and once the
  // animation has stopped.
  std::optional<gif::Millis> nextDue() const { return schedule_.nextDue(); }
  // The next frame's turn begins at `now`, and the box shows it. Returns
  // its index. REQUIRES: nextDue() has a value and now >= *nextDue().
  std::size_t advance(gif::Millis now);

  // The picture box's content: the composition scaled by whole rows and
  // columns into the box's 121 x 129; the GIF's transparent pixels show the
  // panel. Before start(), the panel's colour.
  const QImage& box() const { return box_; }

 private:
  void drawIntoBox(std::size_t index);

  gif::Composer composer_;
  gif::FrameSchedule schedule_;
  QImage box_;
};

// Paints the content of a puck window of size `window`, `box` included, with
// the window's top-left at the painter's origin. Lines are one device pixel
// wide at any scale. REQUIRES: `box` is the picture box's size.
void paintPuckWindow(QPainter& p, QSize window, const QImage& box);

}  // namespace show
