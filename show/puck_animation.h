// The puck window's picture: the dancer composed frame by frame on its frame
// schedule and scaled into the picture box, and the window's whole content
// (form colour, the panel with its two raised bevels, the box) drawn into
// any QPainter. No widget: the desktop program paints it on screen, the
// recorder into its frames. Single-threaded.
#pragma once

#include <QImage>
#include <QPainter>
#include <cstddef>
#include <optional>
#include <vector>

#include "gif/compose.h"
#include "gif/decode.h"
#include "gif/frame_schedule.h"

namespace show {

class PuckAnimation {
 public:
  // Where the animation's pictures repeat, pass after pass, they are all
  // composed here, once (the dancer's five boxes: some 300 KB). REQUIRES:
  // `dancer` has at least one frame and outlives this.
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
  const QImage& box();
  // Names the picture the box shows now: equal names, equal pictures, so
  // that a picture once drawn can be kept and shown again without box().
  // Nullopt before start() and where the pictures do not repeat.
  std::optional<std::size_t> composition() const;

 private:
  // The box showing `canvas`, composed at its size.
  QImage boxOf(const gif::Canvas& canvas) const;
  // Plays the schedule ahead: each frame's box where every frame shows the
  // same picture whenever its turn comes, else none.
  std::vector<QImage> repeatingBoxes() const;

  const gif::GifAnimation& dancer_;
  gif::FrameSchedule schedule_;
  std::vector<QImage> boxes_;  // by frame index, where the pictures repeat
  // Where they do not: the frames composed (at the box's size) as they begin, the box made
  // from the canvas when asked for.
  std::optional<gif::Composer> composer_;
  bool started_ = false, boxStale_ = false;
  QImage box_;
};

// Paints the content of a puck window of size `window`, `box` included, with
// the window's top-left at the painter's origin. Lines are one device pixel
// wide at any scale. REQUIRES: `box` is the picture box's size.
void paintPuckWindow(QPainter& p, QSize window, const QImage& box);

}  // namespace show
