/*
 * Turns a raw xcb event into a WindowEvent: the type picks the struct to cast to, and the fields
 * that matter are copied out. Event types without a case, and changes of other properties, come
 * back with kind None, so callers have to test kind first.
 */
#include "x11/events.h"

namespace x11 {

WindowEvent windowEventOf(const xcb_generic_event_t& event, xcb_atom_t frameExtents,
                          xcb_atom_t wmState, xcb_atom_t icccmState) {
  WindowEvent n;
  // The top bit marks an event sent by a client, so it is masked off: 0x96 and 0x16 both reach the
  // ConfigureNotify case.
  switch (event.response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY:
      n.kind = WindowEvent::Kind::Reframed;
      n.window = reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window;
      break;
    case XCB_MAP_NOTIFY:
      n.kind = WindowEvent::Kind::Mapped;
      n.window = reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
      break;
    case XCB_UNMAP_NOTIFY:
      n.kind = WindowEvent::Kind::Unmapped;
      n.window = reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window;
      break;
    case XCB_CONFIGURE_NOTIFY: {
      const auto& c = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      n.kind = WindowEvent::Kind::Configured;
      n.window = c.window;
      n.place = QPoint(c.x, c.y);
      n.size = QSize(c.width, c.height);
      n.border = c.border_width;
      n.fromWindowManager = (event.response_type & 0x80) != 0;
      break;
    }
    case XCB_EXPOSE:
      n.kind = WindowEvent::Kind::Exposed;
      n.window = reinterpret_cast<const xcb_expose_event_t&>(event).window;
      break;
    case XCB_PROPERTY_NOTIFY: {
      const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      // icccmState may be XCB_ATOM_NONE, its default; without this check an empty atom would equal
      // it and pass for a state change.
      if (p.atom == XCB_ATOM_NONE) break;
      if (p.atom == frameExtents) n.kind = WindowEvent::Kind::ExtentsChanged;
      if (p.atom == wmState || p.atom == icccmState) n.kind = WindowEvent::Kind::StateChanged;
      n.window = p.window;
      break;
    }
    default:
      break;
  }
  return n;
}

}  // namespace x11
