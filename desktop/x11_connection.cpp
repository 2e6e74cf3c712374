#include "desktop/x11_connection.h"

#include <cstdlib>
#include <memory>

namespace desktop {

xcb_atom_t X11Connection::atom(const std::string& name) {
  if (const auto known = atoms_.find(name); known != atoms_.end()) return known->second;
  const auto cookie = xcb_intern_atom(x_, 0, static_cast<std::uint16_t>(name.size()), name.data());
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(x_, cookie, nullptr), &std::free);
  if (!reply) return XCB_ATOM_NONE;  // not cached: the next call asks again
  return atoms_[name] = reply->atom;
}

void X11Connection::changeProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                   std::uint8_t format, std::uint32_t count, const void* data) {
  xcb_change_property(x_, XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
  ++requests_;
}

void X11Connection::configure(xcb_window_t window, std::uint16_t mask,
                              const std::uint32_t* values) {
  xcb_configure_window(x_, window, mask, values);
  ++requests_;
}

void X11Connection::setBackgroundPixel(xcb_window_t window, std::uint32_t pixel) {
  xcb_change_window_attributes(x_, window, XCB_CW_BACK_PIXEL, &pixel);
  ++requests_;
}

void X11Connection::flush() {
  xcb_flush(x_);
}

int X11Connection::takeRequestCount() {
  const int n = requests_;
  requests_ = 0;
  return n;
}

}  // namespace desktop
