#include "desktop/window_pictures.h"

#include <algorithm>
#include <cmath>

namespace desktop {

WindowPictures::WindowPictures(X11Connection& x, xcb_window_t window, double scale)
    : x_(x), window_(window), scale_(scale) {}

WindowPictures::~WindowPictures() {
  // The server keeps a window's background for as long as it needs it.
  for (const Kept& k : kept_) x_.freePixmap(k.pixmap);
}

void WindowPictures::show(std::optional<std::size_t> name, const std::function<QImage()>& draw) {
  if (!kept_.empty() && !kept_.back().name) {
    x_.freePixmap(kept_.back().pixmap);  // the window holds it while it shows it
    kept_.pop_back();
  }
  auto known = std::find_if(kept_.begin(), kept_.end(),
                            [name](const Kept& k) { return name && k.name == name; });
  if (known == kept_.end()) {
    const QImage picture = draw();
    if (kept_.size() == kMostKept) {
      x_.freePixmap(kept_.front().pixmap);
      kept_.erase(kept_.begin());
    }
    QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    if (scale_ != 1) {
      const QSize size(static_cast<int>(std::lround(picture.width() * scale_)),
                       static_cast<int>(std::lround(picture.height() * scale_)));
      pixels = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // A 32-bit QImage's rows are 4 * width bytes apart: one block.
    const xcb_pixmap_t pixmap =
        x_.createPixmap(window_, pixels.width(), pixels.height(),
                        reinterpret_cast<const std::uint32_t*>(pixels.constBits()));
    known = kept_.insert(kept_.end(), Kept{name, pixmap});
  }
  if (known->pixmap == shown_) return;
  shown_ = known->pixmap;
  x_.setBackgroundPixmap(window_, shown_);
}

}  // namespace desktop
