// An X server in memory, for the unit tests of the X11 backend's stateful
// units: the Connection they talk to, with the properties, map states,
// event masks and frames the test sets as a window manager would, and the
// requests that came in, in order, for the test to read. No window
// manager runs here: a test plays its part, by setting what it would set
// and feeding the window the news it would send.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "x11/connection.h"

namespace x11 {

class FakeConnection final : public Connection {
 public:
  static constexpr xcb_window_t kRoot = 1;

  struct Request {
    enum class Kind {
      ChangeProperty,
      DeleteProperty,
      Configure,
      SetBackground,
      CreatePixmap,
      FreePixmap,
      CreateChild,
      Destroy,
      CopyRootArea,
      SetEventMask,
      Map,
      Withdraw,
      SendToWindowManager,
    } kind;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t atom = XCB_ATOM_NONE;  // the property, or the message's type
    std::uint16_t mask = 0;           // a Configure's
    // A Configure's values, a property's, a message's data, an event mask.
    std::vector<std::uint32_t> values;
  };

  // The Connection.
  xcb_window_t root() const override { return kRoot; }
  xcb_atom_t atom(const std::string& name) override;
  void changeProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                      std::uint8_t format, std::uint32_t count, const void* data) override;
  void deleteProperty(xcb_window_t window, xcb_atom_t property) override;
  void configure(xcb_window_t window, std::uint16_t mask, const std::uint32_t* values) override;
  void setBackgroundPixel(xcb_window_t window, std::uint32_t pixel) override;
  bool takesRgb32(xcb_window_t) override {
    ++roundTrips;
    return true;
  }
  xcb_pixmap_t createPixmap(xcb_window_t window, int width, int height,
                            const std::uint32_t* pixels) override;
  void freePixmap(xcb_pixmap_t pixmap) override;
  xcb_window_t createChild(xcb_window_t parent, int width, int height, xcb_pixmap_t background,
                           std::uint32_t eventMask) override;
  void destroy(xcb_window_t window) override;
  bool copyRootArea(int x, int y, int width, int height) override;
  std::uint32_t eventMaskOf(xcb_window_t window) override {
    ++roundTrips;
    return eventMasks[window];
  }
  void setEventMask(xcb_window_t window, std::uint32_t mask) override;
  void map(xcb_window_t window) override;
  void withdraw(xcb_window_t window) override;
  void sendToWindowManager(xcb_window_t window, xcb_atom_t type,
                           std::array<std::uint32_t, 5> data) override;
  std::vector<std::uint32_t> valuesOf(xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type) override;
  std::vector<std::vector<std::uint32_t>> valuesOfEach(std::span<const PropertyAsk> asks) override;
  IcccmState icccmState(xcb_window_t window) override;
  std::string windowManagerName() override {
    ++roundTrips;
    return windowManager;
  }
  bool mapped(xcb_window_t window) override {
    ++roundTrips;
    return mappedWindows[window];
  }
  Frame frameOf(xcb_window_t window, QSize outerSize) override;
  QSize rootSize() override {
    ++roundTrips;
    return screen;
  }
  std::optional<QPoint> cornerOf(xcb_window_t window) override;
  void flush() override { ++flushes; }
  int takeRequestCount() override { return std::exchange(requestCount_, 0); }

  // The test's side. The requests since the last call, in order.
  std::vector<Request> takeRequests() { return std::exchange(requests_, {}); }
  std::string atomName(xcb_atom_t atom) const;
  // A window's _NET_WM_STATE as the window manager sets it, by the states'
  // names, and as it is now.
  void setStates(xcb_window_t window, const std::vector<std::string>& names);
  std::vector<std::string> statesOf(xcb_window_t window);
  // The root window's _NET_SUPPORTED, by name.
  void setSupported(const std::vector<std::string>& names);
  void setIcccmState(xcb_window_t window, IcccmState state);

  // What the server holds.
  std::map<xcb_window_t, bool> mappedWindows;
  std::map<xcb_window_t, std::uint32_t> eventMasks;
  // The frames frameOf() answers; a window without one is its own frame at
  // its corner (cornerOf), of the size asked.
  std::map<xcb_window_t, Frame> frames;
  std::map<xcb_window_t, QPoint> corners;
  std::string windowManager;
  QSize screen{1024, 768};  // the root window's size
  // Whether a window manager runs: it redirects maps, so that a map asked
  // leaves a window unmapped until the test, playing the manager, maps it.
  bool redirectsMaps = true;
  bool rootCopies = true;  // whether copyRootArea() succeeds
  int flushes = 0;
  // The questions answered, each a round trip over xcb (frameOf()'s few
  // counted as one, valuesOfEach()'s all as one).
  int roundTrips = 0;

 private:
  struct Property {
    xcb_atom_t type;
    std::vector<std::uint32_t> values;  // a value a byte where the format is 8
  };
  void sent(Request request);
  // valuesOf() without counting a round trip.
  std::vector<std::uint32_t> stored(xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type) const;
  std::vector<xcb_atom_t> atomsNamed(const std::vector<std::string>& names);

  std::map<std::string, xcb_atom_t> atoms_;
  std::map<std::pair<xcb_window_t, xcb_atom_t>, Property> properties_;
  std::vector<Request> requests_;
  int requestCount_ = 0;
  xcb_window_t nextId_ = 0x600000;
};

}  // namespace x11
