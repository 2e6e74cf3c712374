// Starts the show in one window: `zopzap --window`, an ordinary top-level
// window; or, for xscreensaver, drawn into the window `into` names (its
// --window-id, or the root window or XSCREENSAVER_WINDOW for --root), with
// no bar and no input. On X11 (Qt's xcb platform: XWayland under a Wayland
// session whose compositor does not decorate windows; wayland/start.h has
// the Wayland window). Returns the exit status: 0 once closed or at SIGTERM or
// SIGINT, 1 without a display, for a window that is not there, or when the
// window drawn into goes away.
#pragma once

#include <cstdint>
#include <optional>

namespace window_mode {

struct Into {
  bool root = false;                // the root window, or XSCREENSAVER_WINDOW
  std::optional<std::uint32_t> id;  // a window's id
};

int runWindowMode(int argc, char** argv, const std::optional<Into>& into);

// A window's id as xscreensaver gives it (0x hexadecimal, or decimal);
// nullopt for anything else.
std::optional<std::uint32_t> windowIdOf(const char* text);

}  // namespace window_mode
