// Pictures a window shows as its background, held by the X server: the
// server draws the window itself after every exposure and move, and a change
// of picture costs two small requests. Each distinct picture crosses to the
// server once (the puck's dancer has five). One caller at a time (the
// program's lock).
#pragma once

#include <QImage>
#include <cstddef>
#include <vector>

#include "desktop/x11_connection.h"

namespace desktop {

class WindowPictures {
 public:
  // REQUIRES: x.takesRgb32(window); `x` outlives this.
  WindowPictures(X11Connection& x, xcb_window_t window, double scale);
  ~WindowPictures();
  WindowPictures(const WindowPictures&) = delete;
  WindowPictures& operator=(const WindowPictures&) = delete;

  // Shows `picture`, in court pixels, from the window's top-left corner,
  // enlarged by the scale factor pixel for pixel (nearest neighbour).
  void show(const QImage& picture);

 private:
  struct Kept {
    QImage picture;  // as given, to know it again
    xcb_pixmap_t pixmap;
  };
  // More than the dancer needs; past it the oldest picture goes.
  static constexpr std::size_t kMostKept = 16;

  X11Connection& x_;
  xcb_window_t window_;
  double scale_;
  std::vector<Kept> kept_;
  xcb_pixmap_t shown_ = XCB_PIXMAP_NONE;
};

}  // namespace desktop
