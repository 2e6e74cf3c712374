#include "show/puck_animation.h"

#include <algorithm>
#include <utility>

#include "show/descriptions.h"

namespace show {

PuckAnimation::PuckAnimation(const gif::GifAnimation& dancer)
    : dancer_(dancer), schedule_(dancer), box_(kPuckPictureBox.size(), QImage::Format_RGB32) {
  box_.fill(kPanelColour);
  for (const gif::GifFrame& frame : dancer.frames) {
    const gif::GifRect& r = frame.rect;
    const bool whole =
        r.left == 0 && r.top == 0 && r.width == dancer.width && r.height == dancer.height;
    const bool opaque =
        !frame.transparentIndex || std::find(frame.indices.begin(), frame.indices.end(),
                                             *frame.transparentIndex) == frame.indices.end();
    coversCanvas_.push_back(whole && opaque && frame.disposal != gif::Disposal::Previous);
  }
}

std::size_t PuckAnimation::start(gif::Millis now) {
  composer_.reset();
  painted_.clear();
  path_ = {kBlank};
  tracking_ = true;
  const std::size_t index = schedule_.start(now);
  began(index);
  return index;
}

std::size_t PuckAnimation::advance(gif::Millis now) {
  const std::size_t index = schedule_.advance(now);
  began(index);
  return index;
}

void PuckAnimation::began(std::size_t index) {
  if (tracking_ && !boxAsked_) {
    composer_.reset();
    painted_.clear();
  }
  boxAsked_ = false;
  boxStale_ = true;
  composition_.reset();
  if (coversCanvas_[index]) {
    path_.clear();
    tracking_ = true;
  }
  if (tracking_ && path_.size() == kLongestPath) {
    catchUp();
    tracking_ = false;
    painted_.clear();
  }
  if (!tracking_) {
    composer_->paint(index);
    return;
  }
  path_.push_back(index);
  if (const auto known = compositions_.find(path_); known != compositions_.end()) {
    composition_ = known->second;
  } else if (compositions_.size() < kMostNamed) {
    composition_ = compositions_.emplace(path_, compositions_.size()).first->second;
  }
}

void PuckAnimation::catchUp() {
  if (!composer_) composer_.emplace(dancer_);  // blank; painted_ is empty
  const bool partWay = !painted_.empty() && painted_.size() <= path_.size() &&
                       std::equal(painted_.begin(), painted_.end(), path_.begin());
  // Else from the path's first frame, which covers whatever is there (a
  // path from the blank canvas is on its own canvas, painted from its start
  // as it grows or made blank above).
  if (!partWay) painted_.clear();
  for (std::size_t k = painted_.size(); k < path_.size(); ++k) {
    if (path_[k] != kBlank) composer_->paint(path_[k]);
  }
  painted_ = path_;
}

const QImage& PuckAnimation::box() {
  if (!boxStale_) return box_;
  boxStale_ = false;
  boxAsked_ = true;
  if (tracking_) catchUp();
  const gif::Canvas scaled = gif::scaleNearest(composer_->canvas(), box_.width(), box_.height());
  // A GIF pixel is opaque or transparent; transparent ones (none in the
  // dancer) show the panel.
  const QRgb panel = kPanelColour.rgb();
  for (int y = 0; y < scaled.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(box_.scanLine(y));
    for (int x = 0; x < scaled.width; ++x) {
      const gif::Argb c = scaled.pixels[static_cast<std::size_t>(y) * scaled.width + x];
      row[x] = (c >> 24) != 0 ? c : panel;
    }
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
