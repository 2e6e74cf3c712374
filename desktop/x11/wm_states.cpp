/*
 * Plain scans of lists the caller has already read from the X server; nothing here sends a
 * request.
 */
#include "x11/wm_states.h"

namespace x11 {

NetWmState netWmStateOf(const std::vector<xcb_atom_t>& states, const StateAtoms& atoms) {
  NetWmState news;
  for (const xcb_atom_t state : states) {
    // An atom that was never interned is none as well, so a none in the list would match it and
    // set its flag.
    if (state == XCB_ATOM_NONE) continue;
    news.demandsAttention |= state == atoms.demandsAttention;
    news.hidden |= state == atoms.hidden;
    news.maximized |= state == atoms.maximizedVert || state == atoms.maximizedHorz;
  }
  return news;
}

std::vector<xcb_atom_t> missingStates(const std::vector<xcb_atom_t>& wanted,
                                      const std::vector<xcb_atom_t>& states,
                                      const std::vector<xcb_atom_t>& supported) {
  std::vector<xcb_atom_t> missing;
  for (const xcb_atom_t state : wanted) {
    if (state != XCB_ATOM_NONE && !holds(states, state) && holds(supported, state)) {
      missing.push_back(state);
    }
  }
  return missing;
}

std::vector<xcb_window_t> buriedUnder(const std::vector<xcb_window_t>& stacking,
                                      xcb_window_t active, const std::vector<xcb_window_t>& ours) {
  std::vector<xcb_window_t> buried;
  const auto top = std::find(stacking.begin(), stacking.end(), active);
  // Without this, the loop would run to the end and count all of ours in the list as buried.
  if (top == stacking.end()) return buried;
  // The result keeps the stacking's order, bottom first, whatever the order of ours.
  for (auto w = stacking.begin(); w != top; ++w) {
    if (std::find(ours.begin(), ours.end(), *w) != ours.end()) buried.push_back(*w);
  }
  return buried;
}

}  // namespace x11
