// Pictures a window shows as its background, held by the X server: the
// server draws the window itself after every exposure and move, and a change
// of picture costs two small requests. Each named picture crosses to the
// server once (the puck's dancer has five), and only its name stays in the
// program. One caller at a time (the program's lock).
#pragma once

#include <QImage>
#include <cstddef>
#include <functional>
#include <optional>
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

  // Shows the picture `draw()` gives, in court pixels, from the window's
  // top-left corner, enlarged by the scale factor pixel for pixel (nearest
  // neighbour). A picture shown under a `name` before is shown again
  // without `draw`; one without a name is drawn and sent every time.
  void show(std::optional<std::size_t> name, const std::function<QImage()>& draw);

 private:
  struct Kept {
    std::optional<std::size_t> name;
    xcb_pixmap_t pixmap;
  };
  // More than the dancer needs; past it the oldest picture goes. A picture
  // without a name goes as soon as another is shown.
  static constexpr std::size_t kMostKept = 16;

  X11Connection& x_;
  xcb_window_t window_;
  double scale_;
  std::vector<Kept> kept_;
  xcb_pixmap_t shown_ = XCB_PIXMAP_NONE;
};

}  // namespace desktop
