/*
 * Steps the animation by the clock and shows each step. begin() and next() both end in began(),
 * which traces the frame's index and, once showOn() has handed over pictures, shows the
 * animation's current composition. picture() is only the fallback that paints a composition the
 * pictures don't hold.
 */
#include "x11/puck_frames.h"

#include <QPainter>

#include "show/descriptions.h"

namespace x11 {

PuckFrames::PuckFrames(const gif::GifAnimation& dancer, const QElapsedTimer& clock,
                       desktop::Trace& trace)
    : clock_(clock), trace_(trace), animation_(dancer) {}

void PuckFrames::showOn(std::unique_ptr<WindowPictures> pictures) {
  pictures_ = std::move(pictures);
  pictures_->show(animation_.composition(), [this] { return picture(); });
}

void PuckFrames::begin() {
  started_ = true;
  began(animation_.start(clock_.elapsed()));
}

void PuckFrames::next() {
  began(animation_.advance(clock_.elapsed()));
}

void PuckFrames::began(std::size_t index) {
  trace_.frame(index);
  // Frames that share a composition share one picture, so a repeat needs no painting.
  if (pictures_) pictures_->show(animation_.composition(), [this] { return picture(); });
}

QImage PuckFrames::picture() {
  // The panel reaches past every size the window takes.
  const QSize size = show::kPuckPanel.size().expandedTo(
      QSize(show::kPuckWindow.clientWidth, show::kPuckWindow.clientHeight));
  QImage court(size, QImage::Format_RGB32);
  QPainter p(&court);
  show::paintPuckWindow(p, size, animation_.box());
  p.end();
  return court;
}

}  // namespace x11
