// One ordinary window of the program on Wayland: an xdg-shell toplevel,
// decorated by the compositor where it offers that, and the shared-memory
// buffers it shows. The compositor's configures give its size, which is
// acknowledged with the first picture of that size; its close box is told.
// Pictures are put a part at a time: each buffer is brought up to date with
// what was put into the others since it was last shown, so that only the
// parts that changed are copied and damaged. State the program's threads
// share: every call with its owner's lock held.
#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "wayland/compositor_connection.h"
#include "wayland/surface.h"

struct wl_callback;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace wayland {

class ToplevelSurface {
 public:
  // Called while events are dispatched: the size each configure gives
  // (empty where the compositor leaves it to the program), and the close
  // box clicked.
  struct Heard {
    std::function<void(QSize)> configured;
    std::function<void()> closeAsked;
  };
  // Asks for the window, titled `title`, at least `least` large (logical
  // pixels), with the compositor's decorations where it draws them; it is
  // mapped at the first picture put after the first configure.
  ToplevelSurface(CompositorConnection& wayland, const char* title, const char* appId, QSize least,
                  Heard heard);
  ~ToplevelSurface();
  ToplevelSurface(const ToplevelSurface&) = delete;
  ToplevelSurface& operator=(const ToplevelSurface&) = delete;

  wl_surface* surface() { return surface_; }
  bool configured() const { return configured_; }
  // The size the last configure gave; empty for the program's choice.
  QSize configuredSize() const { return size_; }

  // `region` of the window's picture changed (window pixels, a pixel a
  // logical pixel): it goes with the next send().
  void changed(const QRegion& region);
  // Shows `picture` (the whole window's) as it is now where it changed,
  // with `over` (where not null) drawn on top of it at `overAt`, in one
  // commit. Nothing is sent before the first configure, nor while the
  // compositor holds every buffer: it then goes with the next send. False
  // where no buffer memory could be had.
  bool send(const QImage& picture, const QImage& over, QPoint overAt);

 private:
  struct Held {
    std::unique_ptr<Buffer> buffer;
    QRegion stale;  // what changed since this buffer was last drawn
  };
  // A buffer of `pixels` the compositor does not hold; made where none is
  // and fewer than kMostBuffers are; nullptr where none can be had.
  Held* freeBuffer(QSize pixels);
  static constexpr std::size_t kMostBuffers = 3;

  CompositorConnection& wayland_;
  Heard heard_;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  std::vector<Held> buffers_;
  QRegion unsent_;  // put and not yet committed
  bool configured_ = false;
  QSize size_, told_;                     // the last configure's; the one being told
  std::optional<std::uint32_t> unacked_;  // the last configure's serial, till acknowledged
  std::vector<wl_callback*> asked_;       // frame events asked for, not yet come, oldest first
  static constexpr std::size_t kMostAsked = 4;
  friend struct ToplevelListeners;
};

}  // namespace wayland
