/*
 * Keeps one child window per picture and switches pictures by restacking. show() looks the name up
 * in kept_: a miss goes through keep(), which uploads the drawing and puts a new child on top,
 * while a hit raises the old child. Either way shown_ ends as the top child, which the cleanup
 * afterwards relies on.
 */
#include "x11/pictures.h"

#include <algorithm>
#include <cmath>

namespace x11 {

WindowPictures::WindowPictures(Connection& x, xcb_window_t window, double scale)
    : x_(x), window_(window), scale_(scale) {}

WindowPictures::~WindowPictures() {
  for (const Kept& k : kept_) x_.destroy(k.child);
}

void WindowPictures::show(std::optional<std::size_t> name, const std::function<QImage()>& draw) {
  // A request without a name matches nothing here, so it is drawn anew.
  const auto known = std::find_if(kept_.begin(), kept_.end(),
                                  [name](const Kept& k) { return name && k.name == name; });
  if (known == kept_.end()) {
    keep(name, draw());
  } else if (known->child != shown_) {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    x_.configure(known->child, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    shown_ = known->child;
  }
  // Only once another covers it: the window never shows what lies below.
  const auto unnamed = std::find_if(kept_.begin(), kept_.end(),
                                    [this](const Kept& k) { return !k.name && k.child != shown_; });
  // One search is enough: each call leaves at most one unnamed picture, the shown one.
  if (unnamed != kept_.end()) {
    x_.destroy(unnamed->child);
    kept_.erase(unnamed);
  }
}

void WindowPictures::keep(std::optional<std::size_t> name, const QImage& picture) {
  QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
  if (scale_ != 1) {
    // Rounded to whole pixels: a width of 133 at 1.5 gives 199.5, so 200.
    const QSize size(static_cast<int>(std::lround(picture.width() * scale_)),
                     static_cast<int>(std::lround(picture.height() * scale_)));
    pixels = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  // A 32-bit QImage's rows are 4 * width bytes apart: one block.
  const xcb_pixmap_t pixmap =
      x_.createPixmap(window_, pixels.width(), pixels.height(),
                      reinterpret_cast<const std::uint32_t*>(pixels.constBits()));
  shown_ = x_.createChild(window_, pixels.width(), pixels.height(), pixmap,
                          tellingOfExposures_ ? XCB_EVENT_MASK_EXPOSURE : XCB_EVENT_MASK_NO_EVENT);
  x_.freePixmap(pixmap);  // the child holds it
  kept_.push_back(Kept{name, shown_});
  // The seventeenth picture pushes out the one kept first, however recently shown; the new one is
  // at the back and stays.
  if (kept_.size() > kMostKept) {
    x_.destroy(kept_.front().child);
    kept_.erase(kept_.begin());
  }
}

bool WindowPictures::holds(xcb_window_t window) const {
  return std::any_of(kept_.begin(), kept_.end(),
                     [window](const Kept& k) { return k.child == window; });
}

bool WindowPictures::leaveExposuresToServer() {
  if (!tellingOfExposures_) return false;
  tellingOfExposures_ = false;
  // Children made later get the same mask through the flag, in keep().
  for (const Kept& k : kept_) x_.setEventMask(k.child, XCB_EVENT_MASK_NO_EVENT);
  return true;
}

}  // namespace x11
