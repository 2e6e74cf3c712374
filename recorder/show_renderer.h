// Renders what the desktop program shows, tick by tick, without a display:
// the backdrop, the black maximized main window and then the bar, the red and
// the white paddle windows and the puck window with the dancing figure on its
// own frame schedule, drawn by paintShow (show_painter.h). QtGui only: no
// widget, no X display. Callers: zopzap-rally --record, through GifRecording.
#pragma once

#include <QImage>
#include <cstdint>

#include "gif/decode.h"
#include "rally/rally.h"
#include "show/puck_animation.h"

namespace recorder {

class ShowRenderer {
 public:
  // `scale` shrinks the court's pixels (0.25: a quarter of each side).
  // REQUIRES: 0 < scale <= 1; `dancer` has frames and outlives the renderer.
  ShowRenderer(const rally::Court& court, const gif::GifAnimation& dancer, double scale);

  // The screen `tick` ticks after start-up (tick 0: the windows as created),
  // with the sprites where `rally` has them; a null image where the memory
  // for it could not be had. REQUIRES: ticks in order.
  const QImage& render(std::uint64_t tick, const rally::Rally& rally);

  // The rectangle a court rectangle covers in the picture.
  QRect scaled(const QRect& court) const;

  // The picture's size for a court and scale: each side rounded, at least 1.
  static QSize pictureSize(const rally::Court& court, double scale);

 private:
  rally::Court court_;
  double scale_;
  show::PuckAnimation puck_;
  bool animating_ = false;
  QImage image_;
};

}  // namespace recorder
