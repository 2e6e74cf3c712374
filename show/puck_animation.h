// The puck window's picture: the dancer composed frame by frame on its frame
// schedule and scaled into the picture box, and the window's whole content
// (form colour, the panel with its two raised bevels, the box) drawn into
// any QPainter. No widget: the puck window (desktop/) paints it on screen,
// the recorder into its frames. Single-threaded.
#pragma once

#include <QImage>
#include <QPainter>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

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
  // panel. Before start(), the panel's colour. Composed when first asked
  // for after a frame began.
  const QImage& box();
  // Names the picture the box shows now: equal numbers, equal pictures, so
  // that a picture once drawn can be kept and shown again without box()
  // (the dancer has five). Nullopt where it is not known to repeat.
  std::optional<std::size_t> composition() const { return composition_; }

 private:
  // Stands for the blank canvas at the front of a path.
  static constexpr std::size_t kBlank = static_cast<std::size_t>(-1);
  // Past this many frames without one that covers the canvas, pictures
  // are no longer named (they need not ever repeat) and each frame is
  // composed as it begins; past this many names, new pictures get none.
  static constexpr std::size_t kLongestPath = 64, kMostNamed = 256;

  void began(std::size_t index);
  // Makes the composer's canvas show the frames of `path_`, in order, on a
  // blank canvas made for it where there is none.
  void catchUp();

  const gif::GifAnimation& dancer_;
  // Its canvas is the animation's largest block (half a megabyte for the
  // dancer): while the pictures are named, it goes once a frame passes
  // without box(), as it does where every picture is kept by its name, and
  // catchUp() makes it again.
  std::optional<gif::Composer> composer_;
  bool boxAsked_ = false;  // since the last frame began
  gif::FrameSchedule schedule_;
  // A frame that covers the whole canvas with its own pixels, and is not
  // to be undone after, leaves the canvas as it would be after any history.
  std::vector<bool> coversCanvas_;
  // While `tracking_`: the frames begun since the last that covered the
  // canvas, or since the blank canvas, and those of them the composer has
  // painted (empty: not known).
  bool tracking_ = true;
  std::vector<std::size_t> path_, painted_;
  std::map<std::vector<std::size_t>, std::size_t> compositions_;
  std::optional<std::size_t> composition_;
  bool boxStale_ = false;
  QImage box_;
};

// Paints the content of a puck window of size `window`, `box` included, with
// the window's top-left at the painter's origin. Lines are one device pixel
// wide at any scale. REQUIRES: `box` is the picture box's size.
void paintPuckWindow(QPainter& p, QSize window, const QImage& box);

}  // namespace show
