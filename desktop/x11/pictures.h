// Pictures a window shows, held by the X server, each as the background of
// a child window that covers the window: the server draws them itself after
// every exposure and move, and a change of picture costs one small request,
// raising its child. Each named picture crosses to the server once (the
// puck's dancer has five), and only its name stays in the program. The
// children tell of their exposures (the window's own lie under them) until
// leaveExposuresToServer(). One caller at a time (the program's lock).
#pragma once

#include <QImage>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "x11/connection.h"

namespace x11 {

class WindowPictures {
 public:
  // REQUIRES: x.takesRgb32(window); `x` and the window outlive this.
  WindowPictures(Connection& x, xcb_window_t window, double scale);
  ~WindowPictures();
  WindowPictures(const WindowPictures&) = delete;
  WindowPictures& operator=(const WindowPictures&) = delete;

  // Shows the picture `draw()` gives, in court pixels, from the window's
  // top-left corner, enlarged by the scale factor pixel for pixel (nearest
  // neighbour). A picture shown under a `name` before is shown again
  // without `draw`; one without a name is drawn and sent every time.
  void show(std::optional<std::size_t> name, const std::function<QImage()>& draw);
  // Whether `window` is one of the pictures' children.
  bool holds(xcb_window_t window) const;
  // No child tells of its exposures from now on. Whether they still did.
  bool leaveExposuresToServer();

 private:
  struct Kept {
    std::optional<std::size_t> name;
    xcb_window_t child;
  };
  // More than the dancer needs; past it the oldest picture goes. A picture
  // without a name goes as soon as another is shown.
  static constexpr std::size_t kMostKept = 16;

  // Sends the picture to the server, on top of the others.
  void keep(std::optional<std::size_t> name, const QImage& picture);

  Connection& x_;
  xcb_window_t window_;
  double scale_;
  std::vector<Kept> kept_;
  xcb_window_t shown_ = XCB_WINDOW_NONE;
  bool tellingOfExposures_ = true;
};

}  // namespace x11
