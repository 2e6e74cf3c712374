// The requests the X11 backend sends to the X server itself, past Qt, and
// the questions it asks: window properties, configuration, backgrounds,
// the child windows that hold pictures, the frame a window manager put
// around a window. An interface, so that the windows' state is tested
// over an in-memory server (FakeConnection) as it runs over xcb
// (XcbConnection). Calls are few a tick and never per pixel. One caller at
// a time (the program's lock), on any thread.
#pragma once

#include <xcb/xcb.h>

#include <QPoint>
#include <QSize>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "x11/frames.h"

namespace x11 {

// ICCCM's WM_STATE: how the window manager holds a client window.
enum class IcccmState : std::uint32_t { Withdrawn = 0, Normal = 1, Iconic = 3 };

class Connection {
 public:
  virtual ~Connection() = default;

  virtual xcb_window_t root() const = 0;
  // The atom of `name`, asked of the server once; XCB_ATOM_NONE if it fails.
  virtual xcb_atom_t atom(const std::string& name) = 0;

  virtual void changeProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                              std::uint8_t format, std::uint32_t count, const void* data) = 0;
  virtual void deleteProperty(xcb_window_t window, xcb_atom_t property) = 0;
  // A ConfigureWindow: `values` in the order of `mask`'s bits.
  virtual void configure(xcb_window_t window, std::uint16_t mask, const std::uint32_t* values) = 0;
  virtual void setBackgroundPixel(xcb_window_t window, std::uint32_t pixel) = 0;

  // Pictures held by the server. Whether `window` takes pixels as 32-bit
  // 0x00RRGGBB values in this process's byte order, unchanged: a TrueColor
  // visual of depth 24 with 8-bit channels, 32 bits a pixel (a round trip).
  virtual bool takesRgb32(xcb_window_t window) = 0;
  // A new pixmap for `window` holding `width` x `height` such pixels, row
  // after row with nothing between; sent in as many requests as the
  // server's request length asks. REQUIRES: takesRgb32(window).
  virtual xcb_pixmap_t createPixmap(xcb_window_t window, int width, int height,
                                    const std::uint32_t* pixels) = 0;
  virtual void freePixmap(xcb_pixmap_t pixmap) = 0;
  // A new child of `parent`, `width` x `height` at its top-left corner,
  // mapped above its siblings, with `background` for its background (the
  // server keeps it for as long as the window needs it) and `eventMask` for
  // the events this connection hears of it.
  virtual xcb_window_t createChild(xcb_window_t parent, int width, int height,
                                   xcb_pixmap_t background, std::uint32_t eventMask) = 0;
  virtual void destroy(xcb_window_t window) = 0;
  // Copies that part of the root window, everything on it included, into
  // a pixmap on the server and frees it again; whether the server could
  // make the pixmap (a round trip). The copy may go with the next flush.
  virtual bool copyRootArea(int x, int y, int width, int height) = 0;
  // The events this connection hears of `window` (a round trip; 0 if it
  // fails), and setting them.
  virtual std::uint32_t eventMaskOf(xcb_window_t window) = 0;
  virtual void setEventMask(xcb_window_t window, std::uint32_t mask) = 0;
  virtual void map(xcb_window_t window) = 0;
  // ICCCM's withdrawal: the window unmapped, and the window manager told so
  // by a synthetic UnmapNotify (it may not hear the real one).
  virtual void withdraw(xcb_window_t window) = 0;
  // An EWMH request to the window manager: a client message of `type` about
  // `window`, sent to the root window.
  virtual void sendToWindowManager(xcb_window_t window, xcb_atom_t type,
                                   std::array<std::uint32_t, 5> data) = 0;
  // The 32-bit values of `window`'s `property` of `type` now, the first 1024
  // (a round trip; _NET_SUPPORTED lists a hundred and more); empty if none
  // or of another type.
  virtual std::vector<std::uint32_t> valuesOf(xcb_window_t window, xcb_atom_t property,
                                              xcb_atom_t type) = 0;
  // A property asked for: `window`'s `property` of `type`.
  struct PropertyAsk {
    xcb_window_t window;
    xcb_atom_t property, type;
  };
  // The values of each, as valuesOf() gives them, in order, all asked
  // before the first answer is read: one round trip, where each alone is one.
  virtual std::vector<std::vector<std::uint32_t>> valuesOfEach(
      std::span<const PropertyAsk> asks) = 0;
  std::vector<xcb_atom_t> atomsOf(xcb_window_t window, xcb_atom_t property) {
    return valuesOf(window, property, XCB_ATOM_ATOM);
  }
  // The same for a property that holds windows.
  std::vector<xcb_window_t> windowsOf(xcb_window_t window, xcb_atom_t property) {
    return valuesOf(window, property, XCB_ATOM_WINDOW);
  }
  // WM_STATE's state (a round trip); withdrawn where there is none.
  virtual IcccmState icccmState(xcb_window_t window) = 0;
  // The same, of WM_STATE's values read (of its own type, WM_STATE).
  static IcccmState icccmStateOf(std::span<const std::uint32_t> values) {
    return values.empty() ? IcccmState::Withdrawn : static_cast<IcccmState>(values[0]);
  }
  // The window manager's name as it tells it (_NET_WM_NAME of its
  // _NET_SUPPORTING_WM_CHECK window; round trips), empty if it tells none.
  virtual std::string windowManagerName() = 0;
  // Whether `window` itself is mapped, though perhaps inside a hidden frame.
  virtual bool mapped(xcb_window_t window) = 0;
  // The frame around `window` now (round trips): _NET_FRAME_EXTENTS where the
  // window manager sets them and they fit the window tree, else the
  // window's ancestor among the root window's children (chooseFrame, for a
  // window meant to be `outerSize` large, X pixels). A window without a frame
  // is its own, its X border included.
  virtual Frame frameOf(xcb_window_t window, QSize outerSize) = 0;
  // The root window's size, the screen's (a round trip; empty if it fails).
  virtual QSize rootSize() = 0;
  // Where `window`'s top-left corner is on the root window (one round
  // trip), if it still exists.
  virtual std::optional<QPoint> cornerOf(xcb_window_t window) = 0;
  // Hands the queued requests to the server.
  virtual void flush() = 0;

  // The number of requests sent since the last call.
  virtual int takeRequestCount() = 0;
};

}  // namespace x11
