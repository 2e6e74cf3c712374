// The frames window managers put around the program's windows, as pure
// functions of what the X server tells: the frame told by
// _NET_FRAME_EXTENTS, the one found in the window tree and the choice
// between them, and the pixels of a scaled screen. No connection here;
// the table tests drive them.
#pragma once

#include <QPoint>
#include <QSize>
#include <array>
#include <cstdint>
#include <optional>

namespace x11 {

// The frame a window manager put around a client window: the outer
// rectangle in root coordinates, borders included, and how far the client
// area lies inside it on each side.
struct Frame {
  int x = 0, y = 0, width = 0, height = 0;
  int left = 0, right = 0, top = 0, bottom = 0;
  int border = 0;            // the frame window's own X border
  bool fromExtents = false;  // told by _NET_FRAME_EXTENTS, not found in the tree
  // Found in the tree around a client it does not hold yet: a frame the
  // window manager is still building, taken for none until it is done.
  bool building = false;
  // Told by the extents where the tree shows no frame at all: drawn by a
  // compositor (enlightenment), so the window manager may place it its own way.
  bool unseen = false;
  bool operator==(const Frame&) const = default;
};

// Court pixels to X pixels at `scale` X pixels a court pixel, rounded to
// the nearest (halves away from zero), and back.
int toXPixels(int courtPixels, double scale);
int toCourtPixels(int xPixels, double scale);

// The client size, in X pixels, that makes the outer size `outer` (court
// pixels) within `frame`: at least one pixel wide and `minimumClientHeight`
// court pixels high, whatever the frame takes.
QSize clientSizeFor(QSize outer, const Frame& frame, int minimumClientHeight, double scale);

// The frame told by _NET_FRAME_EXTENTS (left, right, top, bottom) around a
// client area at `client` (root coordinates) of `clientSize`; nullopt where
// the extents make no sense (a side that is negative as a signed value), so
// that the window tree is asked instead.
std::optional<Frame> frameFromExtents(const std::array<std::uint32_t, 4>& extents, QPoint client,
                                      QSize clientSize);

// The frame found in the window tree: `client` and `clientSize` as above;
// `outer` and `outerSize` the window's ancestor among the root window's
// children, the top-left corner of its border and its size within the
// border, `border` that border's width; `reparented` whether there is such
// an ancestor other than the window itself. A frame that does not hold the
// client is no frame, and `building`.
Frame frameFromTree(QPoint client, QSize clientSize, bool reparented, QPoint outer, QSize outerSize,
                    int border);

// The frame of both answers, for a window meant to be `outer` large (X
// pixels): `told` (frameFromExtents, if published and sane) unless it
// leaves the window no client area on an axis, or the window tree shows a
// frame (a side wider than the frame window's border) that it does not fit
// on some side (a frame window may hold invisible borders besides, as
// mutter's does); else the tree's. Where the tree shows none, decorations
// may be drawn by a compositor (enlightenment: a container of the client's
// size, its title bar told by the extents). A window manager may publish
// extents that have nothing to do with the frame (herbstluftwm: 73, 73,
// 22, 4 around a paddle, changing with every resize). Where the tree's
// frame is still being built, the extents are taken as told.
Frame chooseFrame(const std::optional<Frame>& told, const Frame& tree, QSize outer);

}  // namespace x11
