// The X events the program follows, as news about one of its windows
// (WindowEvent), and whether Qt may be spared one. Pure functions of the
// event; the table tests drive them.
#pragma once

#include <xcb/xcb.h>

#include <QPoint>
#include <QSize>

namespace x11 {

// An X event as news about one window. `window` is the window it is about.
struct WindowEvent {
  enum class Kind {
    None,      // nothing the program follows
    Reframed,  // reparented: a new frame, or none
    Mapped,
    Unmapped,
    Configured,  // `place` (root coordinates where from the window manager), `size`
    Exposed,
    ExtentsChanged,  // _NET_FRAME_EXTENTS
    StateChanged,    // _NET_WM_STATE
  } kind = Kind::None;
  xcb_window_t window = XCB_WINDOW_NONE;
  QPoint place;
  QSize size;
  int border = 0;                  // the window's X border
  bool fromWindowManager = false;  // a synthetic event (ICCCM's ConfigureNotify)
};
// `wmState` is _NET_WM_STATE's atom, `icccmState` WM_STATE's: both are news
// of the window's state (enlightenment tells a minimized window by the
// latter alone).
WindowEvent windowEventOf(const xcb_generic_event_t& event, xcb_atom_t frameExtents,
                          xcb_atom_t wmState, xcb_atom_t icccmState = XCB_ATOM_NONE);

// Whether Qt may be spared a ConfigureNotify: a follower's that only
// moved it (Qt would ask for the frame margins again, a round trip, to
// update a place nothing reads). The main window's reach Qt always.
enum class Role { Main, Follower };
inline bool qtMaySkipConfigure(Role role, bool sizeUnchanged) {
  return role == Role::Follower && sizeUnchanged;
}

}  // namespace x11
