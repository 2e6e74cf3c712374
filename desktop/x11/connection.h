// The requests the program sends to the X server itself, past Qt, on Qt's own
// connection: window properties, configuration, backgrounds and the child
// windows that hold pictures. It counts
// them, for the trace's requests per tick. One caller at a time (the
// program's lock), on any thread: xcb itself is thread-safe.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "x11/decisions.h"

namespace x11 {

class Connection {
 public:
  // REQUIRES: `connection` outlives this (Qt's, owned by the application).
  explicit Connection(xcb_connection_t* connection) : x_(connection) {}

  xcb_window_t root() const;
  // The atom of `name`, asked of the server once; XCB_ATOM_NONE if it fails.
  xcb_atom_t atom(const std::string& name);

  void changeProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                      std::uint8_t format, std::uint32_t count, const void* data);
  void deleteProperty(xcb_window_t window, xcb_atom_t property);
  void configure(xcb_window_t window, std::uint16_t mask, const std::uint32_t* values);
  void setBackgroundPixel(xcb_window_t window, std::uint32_t pixel);

  // Pictures held by the server. Whether `window` takes pixels as 32-bit
  // 0x00RRGGBB values in this process's byte order, unchanged: a TrueColor
  // visual of depth 24 with 8-bit channels, 32 bits a pixel (a round trip).
  bool takesRgb32(xcb_window_t window);
  // A new pixmap for `window` holding `width` x `height` such pixels, row
  // after row with nothing between; sent in as many requests as the
  // server's request length asks. REQUIRES: takesRgb32(window).
  xcb_pixmap_t createPixmap(xcb_window_t window, int width, int height,
                            const std::uint32_t* pixels);
  void freePixmap(xcb_pixmap_t pixmap);
  // A new child of `parent`, `width` x `height` at its top-left corner,
  // mapped above its siblings, with `background` for its background (the
  // server keeps it for as long as the window needs it) and `eventMask` for
  // the events this connection hears of it.
  xcb_window_t createChild(xcb_window_t parent, int width, int height, xcb_pixmap_t background,
                           std::uint32_t eventMask);
  void destroy(xcb_window_t window);
  // Copies that part of the root window, everything on it included, into
  // a pixmap on the server and frees it again; whether the server could
  // (a round trip).
  bool copyRootArea(int x, int y, int width, int height);
  // The events this connection hears of `window` (a round trip; 0 if it
  // fails), and setting them.
  std::uint32_t eventMaskOf(xcb_window_t window);
  void setEventMask(xcb_window_t window, std::uint32_t mask);
  void map(xcb_window_t window);
  // ICCCM's withdrawal: the window unmapped, and the window manager told so
  // by a synthetic UnmapNotify (it may not hear the real one).
  void withdraw(xcb_window_t window);
  // An EWMH request to the window manager: a client message of `type` about
  // `window`, sent to the root window.
  void sendToWindowManager(xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data);
  // The atoms a property of `window` holds now, the first 1024 (a round
  // trip; _NET_SUPPORTED lists a hundred and more); empty if none.
  std::vector<xcb_atom_t> atomsOf(xcb_window_t window, xcb_atom_t property) {
    return valuesOf(window, property, XCB_ATOM_ATOM);
  }
  // The same for a property that holds windows.
  std::vector<xcb_window_t> windowsOf(xcb_window_t window, xcb_atom_t property) {
    return valuesOf(window, property, XCB_ATOM_WINDOW);
  }
  // Whether the window manager holds `window` iconic now, or has let it go
  // (ICCCM's WM_STATE, a round trip).
  bool iconic(xcb_window_t window) { return wmState(window) == kIconicState; }
  bool withdrawn(xcb_window_t window) { return wmState(window) == kWithdrawnState; }
  // The window manager's name as it tells it (_NET_WM_NAME of its
  // _NET_SUPPORTING_WM_CHECK window; round trips), empty if it tells none.
  std::string windowManagerName();
  // Whether `window` itself is mapped, though perhaps inside a hidden frame.
  bool mapped(xcb_window_t window);
  // The frame around `window` now (round trips): _NET_FRAME_EXTENTS where the
  // window manager sets them and they fit the window tree, else the
  // window's ancestor among the root window's children (chooseFrame, for a
  // window meant to be `outerSize` large, X pixels). A window without a frame
  // is its own, its X border included.
  Frame frameOf(xcb_window_t window, QSize outerSize);
  // Where `window`'s top-left corner is on the root window (one round
  // trip), if it still exists.
  std::optional<QPoint> cornerOf(xcb_window_t window);
  // Hands the queued requests to the server.
  void flush();

  // The number of requests sent since the last call.
  int takeRequestCount();

 private:
  std::vector<std::uint32_t> valuesOf(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
  static constexpr std::uint32_t kWithdrawnState = 0, kIconicState = 3;
  // WM_STATE's state; withdrawn where there is none.
  std::uint32_t wmState(xcb_window_t window);

  xcb_connection_t* x_;
  std::map<std::string, xcb_atom_t> atoms_;
  int requests_ = 0;
};

}  // namespace x11
