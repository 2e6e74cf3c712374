// The window mode's puts into an X drawable: where a repeating picture of
// the program's shows (the puck window, some 60 KB at each tick, the
// paddles), it is copied from a pixmap that holds it on the server, sent
// once at its first showing; where it is of one colour (the backdrop the
// sprites left), the server fills it; the rest goes as pixels. The
// program's lock held, as its puts come.
#pragma once

#include <xcb/xproto.h>

#include <QImage>
#include <QRegion>
#include <cstdint>
#include <vector>

#include "window_mode/window_mode_program.h"
#include "x11/xcb_connection.h"

namespace window_mode {

class XcbPut {
 public:
  // REQUIRES: `x` outlives this and takes RGB32 pixels into `target`.
  XcbPut(x11::XcbConnection& x, xcb_drawable_t target) : x_(x), target_(target) {}
  // The pixmaps freed: the requests queued, sent with the connection's
  // next flush or its close.
  ~XcbPut();
  XcbPut(const XcbPut&) = delete;
  XcbPut& operator=(const XcbPut&) = delete;

  // `region` of `picture` drawn into the target at the same place, and
  // flushed: the kept parts from their pictures, the plain one filled, the
  // rest from `picture`, which need hold nothing else. REQUIRES: `picture`
  // and the kept ones are RGB32.
  void put(const QImage& picture, const QRegion& region, const WindowModeProgram::Parts& parts);

  // The pictures kept at most: the dancer's repeating frames, with room.
  static constexpr std::size_t kMostKept = 16;

 private:
  // The pixmap holding `kept`'s picture, sent now where it was not yet.
  xcb_pixmap_t pixmapOf(const WindowModeProgram::Kept& kept);

  struct Pixmap {
    std::uint64_t name;
    QSize size;
    xcb_pixmap_t id;
    std::uint64_t used;  // when last shown, in puts
  };
  x11::XcbConnection& x_;
  const xcb_drawable_t target_;
  std::vector<Pixmap> pixmaps_;
  std::uint64_t puts_ = 0;
};

}  // namespace window_mode
