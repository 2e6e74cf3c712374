/*
 * Carries requests and queries over xcb to the X server for its callers. Changes are queued in
 * xcb's buffer without waiting and counted in requests_; they go out at flush(), or earlier when a
 * query has to wait for its reply. Queries are round trips, and a failed one comes back as a
 * neutral value (no atom, an empty mask or list, a frame without borders) instead of an error.
 */
#include "desktop/x11_connection.h"

#include <cstdlib>
#include <memory>

namespace desktop {

namespace {

// A reply of xcb's, freed with it.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb hands replies over as malloc'ed memory that the caller must free. A null reply, from a
// failed request, may be wrapped too: unique_ptr does not run its deleter on null.
template <typename Reply>
Owned<Reply> own(Reply* reply) {
  return Owned<Reply>(reply, &std::free);
}

}  // namespace

// The first use of a name costs a round trip, later ones a map lookup. The 0 asks the server to
// create an unknown atom, so a none answer here means that the request failed.
xcb_atom_t X11Connection::atom(const std::string& name) {
  if (const auto known = atoms_.find(name); known != atoms_.end()) return known->second;
  const auto cookie = xcb_intern_atom(x_, 0, static_cast<std::uint16_t>(name.size()), name.data());
  const auto reply = own(xcb_intern_atom_reply(x_, cookie, nullptr));
  if (!reply) return XCB_ATOM_NONE;  // not cached: the next call asks again
  return atoms_[name] = reply->atom;
}

// `count` is in units of `format`, not in bytes: three atoms at format 32 are a count of 3.
void X11Connection::changeProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                   std::uint8_t format, std::uint32_t count, const void* data) {
  xcb_change_property(x_, XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
  ++requests_;
}

void X11Connection::deleteProperty(xcb_window_t window, xcb_atom_t property) {
  xcb_delete_property(x_, window, property);
  ++requests_;
}

// `values` holds one entry for each bit set in `mask`, in the order of the bits from the lowest:
// x, y, width, height. A mask of x and width takes {x, width}, with no gap for y.
void X11Connection::configure(xcb_window_t window, std::uint16_t mask,
                              const std::uint32_t* values) {
  xcb_configure_window(x_, window, mask, values);
  ++requests_;
}

void X11Connection::setBackgroundPixel(xcb_window_t window, std::uint32_t pixel) {
  xcb_change_window_attributes(x_, window, XCB_CW_BACK_PIXEL, &pixel);
  ++requests_;
}

// The mask is this connection's own selection on the window; what other clients selected is not in
// it.
std::uint32_t X11Connection::eventMaskOf(xcb_window_t window) {
  const auto reply =
      own(xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, window), nullptr));
  return reply ? reply->your_event_mask : 0;
}

// Replaces the whole selection, so to add or drop one event, start from eventMaskOf().
void X11Connection::setEventMask(xcb_window_t window, std::uint32_t mask) {
  xcb_change_window_attributes(x_, window, XCB_CW_EVENT_MASK, &mask);
  ++requests_;
}

void X11Connection::sendToWindowManager(xcb_window_t window, xcb_atom_t type,
                                        std::array<std::uint32_t, 5> data) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  for (std::size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
  // Sent to the root window with these two masks, since the window manager listens there; the
  // window meant is named inside the event.
  xcb_send_event(x_, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&event));
  ++requests_;
}

std::vector<xcb_atom_t> X11Connection::atomsOf(xcb_window_t window, xcb_atom_t property) {
  const auto cookie = xcb_get_property(x_, 0, window, property, XCB_ATOM_ATOM, 0, 64);
  const auto reply = own(xcb_get_property_reply(x_, cookie, nullptr));
  // A property that is not set arrives as a valid reply of type none, so it gives an empty list
  // just as a failed request does.
  if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) return {};
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: 12 bytes are 3 atoms.
  return {atoms, atoms + xcb_get_property_value_length(reply.get()) / 4};
}

// Finds the outer rectangle from the extents the window manager publishes, or else from the window
// tree.
Frame X11Connection::frameOf(xcb_window_t window) {
  Frame f;
  const auto geometry = own(xcb_get_geometry_reply(x_, xcb_get_geometry(x_, window), nullptr));
  if (!geometry) return f;
  const xcb_window_t root = geometry->root;
  // The geometry's own place is relative to the parent, which is the frame once the window is
  // reparented, so the client's corner is translated to root coordinates.
  const auto at = own(xcb_translate_coordinates_reply(
      x_, xcb_translate_coordinates(x_, window, root, 0, 0), nullptr));
  if (!at) return f;
  const int clientWidth = geometry->width, clientHeight = geometry->height;

  const auto extents = own(xcb_get_property_reply(
      x_, xcb_get_property(x_, 0, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
      nullptr));
  if (extents && extents->type == XCB_ATOM_CARDINAL && extents->format == 32 &&
      xcb_get_property_value_length(extents.get()) == 16) {
    // The order is left, right, top, bottom. A 400 x 300 client at (105, 130) with extents 5, 5,
    // 30, 5 gives an outer 410 x 335 at (100, 100).
    const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(extents.get()));
    f.left = static_cast<int>(e[0]);
    f.right = static_cast<int>(e[1]);
    f.top = static_cast<int>(e[2]);
    f.bottom = static_cast<int>(e[3]);
    f.x = at->dst_x - f.left;
    f.y = at->dst_y - f.top;
    f.width = clientWidth + f.left + f.right;
    f.height = clientHeight + f.top + f.bottom;
    f.fromExtents = true;
    return f;
  }

  // Climbs to the ancestor that is a child of the root window: the frame, or the window itself if
  // it was not reparented.
  xcb_window_t ancestor = window;
  for (;;) {
    const auto tree = own(xcb_query_tree_reply(x_, xcb_query_tree(x_, ancestor), nullptr));
    if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE) break;
    ancestor = tree->parent;
  }
  Owned<xcb_get_geometry_reply_t> outer(nullptr, &std::free);
  if (ancestor != window) {
    outer = own(xcb_get_geometry_reply(x_, xcb_get_geometry(x_, ancestor), nullptr));
  }
  const xcb_get_geometry_reply_t& g = outer ? *outer : *geometry;
  // A child of the root window: its place is in root coordinates, and it is
  // the top-left corner of its border.
  f.border = g.border_width;
  f.x = ancestor == window ? at->dst_x - g.border_width : g.x;
  f.y = ancestor == window ? at->dst_y - g.border_width : g.y;
  f.width = g.width + 2 * g.border_width;
  f.height = g.height + 2 * g.border_width;
  // The sides are what the outer rectangle leaves around the client: an outer width of 410 with
  // the client 5 in and 400 wide leaves 5 on the right.
  f.left = at->dst_x - f.x;
  f.top = at->dst_y - f.y;
  f.right = f.width - f.left - clientWidth;
  f.bottom = f.height - f.top - clientHeight;
  if (f.left < 0 || f.right < 0 || f.top < 0 || f.bottom < 0) {
    // An ancestor that does not hold the client: a frame the window manager
    // is still building. No frame, until it says otherwise.
    return {at->dst_x, at->dst_y, clientWidth, clientHeight, 0, 0, 0, 0, 0, false};
  }
  return f;
}

void X11Connection::map(xcb_window_t window) {
  xcb_map_window(x_, window);
  ++requests_;
}

void X11Connection::flush() {
  xcb_flush(x_);
}

// Reading starts the count anew, so two readers would split it between them.
int X11Connection::takeRequestCount() {
  const int n = requests_;
  requests_ = 0;
  return n;
}

}  // namespace desktop
