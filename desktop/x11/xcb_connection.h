// The Connection over xcb, on Qt's own connection: xcb itself is
// thread-safe, the program's lock keeps one caller at a time. It counts
// the requests it sends, for the trace's requests per tick.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "x11/connection.h"

namespace x11 {

class XcbConnection final : public Connection {
 public:
  // REQUIRES: `connection` outlives this (Qt's, owned by the application).
  explicit XcbConnection(xcb_connection_t* connection) : x_(connection) {}

  xcb_window_t root() const override;
  xcb_atom_t atom(const std::string& name) override;
  // Asks for all of `names` at once, one round trip for them all, so that
  // atom() has them: each asked alone is a round trip of its own.
  void internAtoms(std::initializer_list<const char*> names);
  void changeProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                      std::uint8_t format, std::uint32_t count, const void* data) override;
  void deleteProperty(xcb_window_t window, xcb_atom_t property) override;
  void configure(xcb_window_t window, std::uint16_t mask, const std::uint32_t* values) override;
  void setBackgroundPixel(xcb_window_t window, std::uint32_t pixel) override;
  bool takesRgb32(xcb_window_t window) override;
  xcb_pixmap_t createPixmap(xcb_window_t window, int width, int height,
                            const std::uint32_t* pixels) override;
  void freePixmap(xcb_pixmap_t pixmap) override;
  xcb_window_t createChild(xcb_window_t parent, int width, int height, xcb_pixmap_t background,
                           std::uint32_t eventMask) override;
  void destroy(xcb_window_t window) override;
  bool copyRootArea(int x, int y, int width, int height) override;
  std::uint32_t eventMaskOf(xcb_window_t window) override;
  void setEventMask(xcb_window_t window, std::uint32_t mask) override;
  void map(xcb_window_t window) override;
  void withdraw(xcb_window_t window) override;
  void sendToWindowManager(xcb_window_t window, xcb_atom_t type,
                           std::array<std::uint32_t, 5> data) override;
  std::vector<std::uint32_t> valuesOf(xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type) override;
  std::vector<std::vector<std::uint32_t>> valuesOfEach(std::span<const PropertyAsk> asks) override;
  IcccmState icccmState(xcb_window_t window) override;
  std::string windowManagerName() override;
  bool mapped(xcb_window_t window) override;
  Frame frameOf(xcb_window_t window, QSize outerSize) override;
  QSize rootSize() override;
  std::optional<QPoint> cornerOf(xcb_window_t window) override;
  void flush() override;
  int takeRequestCount() override;

  // The part `rect` of `picture` (RGB32, as takesRgb32 says the window
  // takes it) drawn into `window` at the same place, in as many requests as
  // the server's request length asks. REQUIRES: takesRgb32(window).
  void putPixels(xcb_window_t window, const QImage& picture, const QRect& rect);
  // The part `from` of `source` drawn into `target` at `to`, with no
  // exposure events. REQUIRES: both of depth 24 on the same screen.
  void copyArea(xcb_drawable_t source, xcb_drawable_t target, const QRect& from, QPoint to);
  // `where` in `target` filled with `colour`. REQUIRES: takesRgb32(target).
  void fill(xcb_drawable_t target, QRgb colour, const QRegion& where);

 private:
  // `size` pixels whose first row starts at `first`, each `stride` bytes
  // after the one before, into `target` at `at` through `gc`.
  void putRows(xcb_drawable_t target, xcb_gcontext_t gc, QPoint at, QSize size,
               const std::uint8_t* first, std::size_t stride);
  // The graphics context for puts and copies into `target`, made at its
  // first use; copies send no GraphicsExpose or NoExpose events.
  xcb_gcontext_t gcFor(xcb_drawable_t target);

  xcb_connection_t* x_;
  std::map<std::string, xcb_atom_t> atoms_;
  std::map<xcb_drawable_t, xcb_gcontext_t> gcs_;         // by gcFor
  std::map<xcb_gcontext_t, std::uint32_t> foregrounds_;  // set by fill
  // The rows putRows sends in one request at most.
  static constexpr int kRowsEach = 256;
  int requests_ = 0;
  // The root's copy that copyRootArea made room for, sent with the next
  // flush: the copy of a whole screen holds up the server's work on what
  // comes after it, the main window's map at the start, and the copy is
  // never looked at.
  struct RootCopy {
    xcb_pixmap_t pixmap;
    int x, y, width, height;
  };
  std::optional<RootCopy> rootCopy_;
};

}  // namespace x11
