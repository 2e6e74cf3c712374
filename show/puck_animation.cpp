#include "show/puck_animation.h"

#include <algorithm>
#include <utility>

#include "show/descriptions.h"

namespace show {

PuckAnimation::PuckAnimation(const gif::GifAnimation& dancer)
    : dancer_(dancer), schedule_(dancer), box_(kPuckPictureBox.size(), QImage::Format_RGB32) {
  box_.fill(kPanelColour);
  boxes_ = repeatingBoxes();
  if (boxes_.empty()) composer_.emplace(dancer, kPuckPictureBox.width(), kPuckPictureBox.height());
}

std::vector<QImage> PuckAnimation::repeatingBoxes() const {
  // Whatever the history, each frame shows one picture when the composer's
  // state at some turn is the one it had at that frame's first turn: from
  // there on, everything repeats. Without "restore previous" disposal the
  // state is the canvas alone.
  for (const gif::GifFrame& frame : dancer_.frames) {
    if (frame.disposal == gif::Disposal::Previous) return {};
  }
  const std::size_t count = dancer_.frames.size();
  // A frame that covers the whole canvas with opaque pixels leaves the
  // same canvas at each of its turns, whatever came before: where one is
  // in the loop, its second turn is the state come back, and no canvas
  // need be kept to find it (the dancer's first frame is one). The canvas
  // is composed at the box's size: what the box shows next depends on the
  // pixels it shows alone.
  std::vector<bool> covers(count);
  bool loopHasCover = false;
  for (std::size_t i = 0; i < count; ++i) {
    const gif::GifFrame& f = dancer_.frames[i];
    covers[i] = f.rect.left == 0 && f.rect.top == 0 && f.rect.width == dancer_.width &&
                f.rect.height == dancer_.height &&
                (!f.transparentIndex || std::find(f.indices.begin(), f.indices.end(),
                                                  *f.transparentIndex) == f.indices.end());
    loopHasCover = loopHasCover || (covers[i] && i >= dancer_.loopFrame);
  }
  std::vector<QImage> boxes(count);
  std::vector<bool> seen(count);
  std::vector<std::optional<gif::Canvas>> firstCanvas(count);
  gif::Composer composer(dancer_, kPuckPictureBox.width(), kPuckPictureBox.height());
  gif::FrameSchedule ahead(dancer_);
  std::size_t index = ahead.start(0);
  for (std::size_t turn = 0; turn <= 3 * count; ++turn) {
    if (seen[index] && covers[index]) return boxes;
    composer.paint(index);
    const QImage box = boxOf(composer.canvas());
    if (!seen[index]) {
      seen[index] = true;
      boxes[index] = box;
      if (!loopHasCover) firstCanvas[index] = composer.canvas();
    } else if (box != boxes[index]) {
      return {};
    } else if (!loopHasCover && composer.canvas() == *firstCanvas[index]) {
      return boxes;
    }
    if (!ahead.nextDue()) return boxes;  // it stops: every turn was looked at
    index = ahead.advance(*ahead.nextDue());
  }
  return {};  // no state came back in three passes: composed as they come
}

QImage PuckAnimation::boxOf(const gif::Canvas& canvas) const {
  QImage box(kPuckPictureBox.size(), QImage::Format_RGB32);
  // A GIF pixel is opaque or transparent; transparent ones (none in the
  // dancer) show the panel.
  const QRgb panel = kPanelColour.rgb();
  for (int y = 0; y < canvas.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(box.scanLine(y));
    for (int x = 0; x < canvas.width; ++x) {
      const gif::Argb c = canvas.pixels[static_cast<std::size_t>(y) * canvas.width + x];
      row[x] = (c >> 24) != 0 ? c : panel;
    }
  }
  return box;
}

std::size_t PuckAnimation::start(gif::Millis now) {
  if (composer_) composer_.emplace(dancer_, kPuckPictureBox.width(), kPuckPictureBox.height());
  started_ = true;
  const std::size_t index = schedule_.start(now);
  if (composer_) composer_->paint(index);
  boxStale_ = true;
  return index;
}

std::size_t PuckAnimation::advance(gif::Millis now) {
  const std::size_t index = schedule_.advance(now);
  if (composer_) composer_->paint(index);
  boxStale_ = true;
  return index;
}

std::optional<std::size_t> PuckAnimation::composition() const {
  if (!started_ || boxes_.empty()) return std::nullopt;
  return schedule_.current();
}

const QImage& PuckAnimation::box() {
  if (!started_) return box_;
  if (!boxes_.empty()) return boxes_[schedule_.current()];
  if (boxStale_) {
    box_ = boxOf(composer_->canvas());
    boxStale_ = false;
  }
  return box_;
}

void paintPuckWindow(QPainter& p, QSize window, const QImage& box) {
  p.fillRect(QRect(QPoint(0, 0), window), kPuckFormColour);
  // The panel is larger than the window from the first tick on: the window
  // shows its left 125 columns and top 121 rows.
  p.fillRect(kPuckPanel, kPanelColour);
  // Two raised bevels of one pixel: light above and left, dark below and right.
  for (const QRect bevel : {kPuckPanel, kPuckPanel.adjusted(1, 1, -1, -1)}) {
    p.setPen(QPen(Qt::white, 0));
    p.drawLine(bevel.topLeft(), bevel.topRight());
    p.drawLine(bevel.topLeft(), bevel.bottomLeft());
    p.setPen(QPen(QColor(128, 128, 128), 0));
    p.drawLine(bevel.bottomLeft(), bevel.bottomRight());
    p.drawLine(bevel.topRight(), bevel.bottomRight());
  }
  p.drawImage(kPuckPictureBox.topLeft(), box);
}

}  // namespace show
