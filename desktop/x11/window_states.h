// The window-manager states of one of the program's windows
// (_NET_WM_STATE, and _NET_WM_DESKTOP beside it): those set for its first
// map, asked for again where the window manager dropped them, the asks to
// drop a state (maximized, demands attention), and what the states say now.
// Every call with the program's lock held; the caller flushes.
#pragma once

#include <vector>

#include "x11/connection.h"
#include "x11/wm_states.h"

namespace x11 {

class WindowStates {
 public:
  // REQUIRES: `x` outlives this.
  WindowStates(Connection& x, xcb_window_t window) : x_(x), window_(window) {}

  // Sets the states the window manager reads at the first map: sticky, on
  // every desktop, and where asked off the task bar and the pager. Qt adds
  // its own (stay on top, maximized).
  void prepareFirstMap(bool skipTaskbar);
  // The same states again, for a window mapped again as a new one.
  void prepareNewMap();
  // Asks again for the states set for the first map that the window
  // manager supports and has dropped.
  void askForMissing();
  void askToLeaveMaximized();
  void askToDropDemandsAttention();
  // What the window manager says of the window now: its states (where it
  // knows no maximized state, the window is not taken to be kept
  // maximized) and ICCCM's, asked together (a round trip). With
  // `askForMissing`, what askForMissing() asks is asked too, from the same
  // answers.
  struct Now {
    NetWmState net;
    IcccmState icccm = IcccmState::Withdrawn;
  };
  Now now(bool askForMissing = false);

 private:
  // Sets _NET_WM_DESKTOP to every desktop, for the map to come.
  void onEveryDesktop();
  // Asks the window manager to drop one or two states (XCB_ATOM_NONE for
  // no second one).
  void askToRemove(xcb_atom_t first, xcb_atom_t second);
  // The window's _NET_WM_STATE, the root window's _NET_SUPPORTED and the
  // window's WM_STATE, read together.
  std::vector<std::vector<std::uint32_t>> read();
  // Asks for those of `wanted_` missing from `states` that `supported` holds.
  void askFor(const std::vector<xcb_atom_t>& states, const std::vector<xcb_atom_t>& supported);

  Connection& x_;
  const xcb_window_t window_;
  std::vector<xcb_atom_t> wanted_;  // for the first map, Qt's stay-on-top among them
};

}  // namespace x11
