// The window manager's states of the program's windows and its stacking,
// as pure functions of the properties it sets: what _NET_WM_STATE says,
// the states dropped that are to be asked for again, and the windows of
// ours an activated window was stacked over. The table tests drive them.
#pragma once

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace x11 {

// What a window's _NET_WM_STATE tells the program.
struct StateAtoms {
  xcb_atom_t demandsAttention, hidden, maximizedVert, maximizedHorz;
};
struct NetWmState {
  bool demandsAttention = false;  // to be asked away: none of ours asks for it
  bool hidden = false;            // minimized
  bool maximized = false;         // either way
  bool operator==(const NetWmState&) const = default;
};
NetWmState netWmStateOf(const std::vector<xcb_atom_t>& states, const StateAtoms& atoms);

// Whether `atoms` (a property's atoms or windows) holds `atom`.
inline bool holds(const std::vector<std::uint32_t>& atoms, std::uint32_t atom) {
  return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// The states of `wanted` that a window lacks in `states` and the window
// manager lists as supported, in the order wanted: to be asked for again
// (wmaker drops them at the map; enlightenment some of them).
std::vector<xcb_atom_t> missingStates(const std::vector<xcb_atom_t>& wanted,
                                      const std::vector<xcb_atom_t>& states,
                                      const std::vector<xcb_atom_t>& supported);

// Of `ours`, the windows that `stacking` (_NET_CLIENT_LIST_STACKING, bottom
// to top) lists below `active`: a window manager that lets an activated
// window cover a window that stays on top (muffin, budgie-wm, mutter now
// and then) is to be asked to raise them again.
std::vector<xcb_window_t> buriedUnder(const std::vector<xcb_window_t>& stacking,
                                      xcb_window_t active, const std::vector<xcb_window_t>& ours);

}  // namespace x11
