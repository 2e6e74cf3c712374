#include "x11/window_states.h"

namespace x11 {

void WindowStates::prepareFirstMap(bool skipTaskbar) {
  // Set on the unmapped window, where the window manager reads them at the
  // first map. Sticky, on every virtual desktop: the rally follows the
  // user around.
  std::vector<xcb_atom_t> states{x_.atom("_NET_WM_STATE_STICKY")};
  if (skipTaskbar) {
    states.push_back(x_.atom("_NET_WM_STATE_SKIP_TASKBAR"));
    states.push_back(x_.atom("_NET_WM_STATE_SKIP_PAGER"));
  }
  x_.changeProperty(window_, x_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                    static_cast<std::uint32_t>(states.size()), states.data());
  // Qt's stay-on-top state among them, for the check after the map.
  wanted_ = states;
  wanted_.push_back(x_.atom("_NET_WM_STATE_ABOVE"));
  onEveryDesktop();
}

void WindowStates::prepareNewMap() {
  x_.changeProperty(window_, x_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                    static_cast<std::uint32_t>(wanted_.size()), wanted_.data());
  // The window manager took the desktop away with the window (openbox, which
  // makes a window sticky by its desktop alone, then kept a bar withdrawn
  // and mapped again on one desktop).
  onEveryDesktop();
}

void WindowStates::onEveryDesktop() {
  const std::uint32_t allDesktops = 0xffffffffu;
  x_.changeProperty(window_, x_.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
}

std::vector<std::vector<std::uint32_t>> WindowStates::read() {
  const xcb_atom_t wmState = x_.atom("WM_STATE");
  const Connection::PropertyAsk asks[] = {
      {window_, x_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM},
      {x_.root(), x_.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM},
      {window_, wmState, wmState},
  };
  return x_.valuesOfEach(asks);
}

void WindowStates::askForMissing() {
  const auto values = read();
  askFor(values[0], values[1]);
}

void WindowStates::askFor(const std::vector<xcb_atom_t>& states,
                          const std::vector<xcb_atom_t>& supported) {
  const std::vector<xcb_atom_t> missing = missingStates(wanted_, states, supported);
  // Two a message, as the request carries them.
  constexpr std::uint32_t kAdd = 1, kFromApplication = 1;
  for (std::size_t i = 0; i < missing.size(); i += 2) {
    const xcb_atom_t second = i + 1 < missing.size() ? missing[i + 1] : xcb_atom_t{XCB_ATOM_NONE};
    x_.sendToWindowManager(window_, x_.atom("_NET_WM_STATE"),
                           {kAdd, missing[i], second, kFromApplication, 0});
  }
  if (!missing.empty()) x_.flush();
}

void WindowStates::askToRemove(xcb_atom_t first, xcb_atom_t second) {
  constexpr std::uint32_t kRemove = 0, kFromApplication = 1;
  x_.sendToWindowManager(window_, x_.atom("_NET_WM_STATE"),
                         {kRemove, first, second, kFromApplication, 0});
}

void WindowStates::askToLeaveMaximized() {
  askToRemove(x_.atom("_NET_WM_STATE_MAXIMIZED_VERT"), x_.atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

void WindowStates::askToDropDemandsAttention() {
  askToRemove(x_.atom("_NET_WM_STATE_DEMANDS_ATTENTION"), XCB_ATOM_NONE);
}

WindowStates::Now WindowStates::now(bool askForMissing) {
  const StateAtoms atoms{x_.atom("_NET_WM_STATE_DEMANDS_ATTENTION"),
                         x_.atom("_NET_WM_STATE_HIDDEN"), x_.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                         x_.atom("_NET_WM_STATE_MAXIMIZED_HORZ")};
  const auto values = read();
  if (askForMissing) askFor(values[0], values[1]);
  Now now{netWmStateOf(values[0], atoms), Connection::icccmStateOf(values[2])};
  // A window manager that knows no maximized state leaves Qt's for the
  // maximized start in place (herbstluftwm): it means nothing.
  const std::vector<xcb_atom_t>& supported = values[1];
  now.net.maximized = now.net.maximized && (holds(supported, atoms.maximizedVert) ||
                                            holds(supported, atoms.maximizedHorz));
  return now;
}

}  // namespace x11
