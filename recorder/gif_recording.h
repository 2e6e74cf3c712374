// Collects the rendered frames of a show and encodes them as one animated
// GIF: one palette of at most 255 colours, each frame the smallest rectangle
// that changed, unchanged pixels transparent. Callers: zopzap-rally --record.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "gif/encode.h"

namespace recorder {

class GifRecording {
 public:
  // Every frame stands `delay` hundredths of a second.
  GifRecording(int width, int height, int delay);

  // REQUIRES: RGB32 of the recording's size.
  void add(const QImage& frame);

  // The GIF's bytes, or the reason there are none (more than 255 colours,
  // or the encoder's failure).
  gif::EncodeResult finish() const;

 private:
  std::uint8_t indexOf(QRgb colour);

  int width_, height_, delay_;
  std::vector<gif::Argb> palette_;
  bool tooManyColours_ = false;
  QImage previous_;
  std::vector<gif::GifFrameOut> frames_;
};

}  // namespace recorder
