// Renders what the desktop program shows, tick by tick, without a display:
// the backdrop, the black maximized main window and then the bar, the red and
// the white paddle windows and the puck window with the dancing figure on its
// own frame schedule; and writes the frames as an animated GIF (one palette,
// each frame the smallest changed rectangle, unchanged pixels transparent).
// QtGui only: no widget, no X display. Callers: zopzap-rally --record.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "pictures/compose.h"
#include "pictures/frame_schedule.h"
#include "pictures/gif.h"
#include "pictures/gif_writer.h"
#include "rally/rally.h"

namespace recorder {

class ShowRenderer {
 public:
  // `scale` shrinks the court's pixels (0.25: a quarter of each side).
  // REQUIRES: 0 < scale <= 1; `dancer` has frames and outlives the renderer.
  ShowRenderer(const rally::Court& court, const pictures::GifAnimation& dancer, double scale);

  // The screen `tick` ticks after start-up (tick 0: the windows as created),
  // with the sprites where `rally` has them. REQUIRES: ticks in order.
  const QImage& render(std::uint64_t tick, const rally::Rally& rally);

  // The rectangle a court rectangle covers in the picture.
  QRect scaled(const QRect& court) const;

 private:
  // A window with a title bar: the frame, the title, then the client area
  // filled with `client`; returns the client area in court pixels.
  QRect drawFramedWindow(const QRect& outer, QColor title, QColor client);
  void drawPuckWindow(const QRect& outer);
  void drawBar(const QRect& outer);

  rally::Court court_;
  double scale_;
  pictures::Composer composer_;
  pictures::FrameSchedule schedule_;
  bool animating_ = false;
  QImage box_;  // Image1's picture at full size
  QImage image_;
};

// Collects frames, then writes them as a GIF, each standing `delay`
// hundredths of a second.
class GifRecording {
 public:
  GifRecording(int width, int height, int delay);
  void add(const QImage& frame);  // REQUIRES: RGB32 of the recording's size
  // The GIF's bytes. Throws std::runtime_error if giflib fails.
  QByteArray finish() const;

 private:
  std::uint8_t indexOf(QRgb colour);

  int width_, height_, delay_;
  std::vector<QRgb> palette_;
  QImage previous_;
  std::vector<pictures::GifFrameOut> frames_;
};

}  // namespace recorder
