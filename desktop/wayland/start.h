// The native Wayland show's start, for main(): the compositor reached and
// asked what it offers, Qt on its offscreen platform for the widgets, the
// LayerShellProgram shown and run until it ends.
#pragma once

#include <memory>
#include <string>

#include "wayland/compositor_connection.h"

namespace wayland {

// The compositor WAYLAND_DISPLAY names, where it offers the layer shell;
// nullptr where there is none to reach, it does not answer (a signal
// meanwhile ends the wait), or it offers no layer shell, with `why` said.
std::unique_ptr<CompositorConnection> connectForShow(std::string* why);

// Runs the show on `compositor`; the exit status, every failure said in
// one line on stderr. REQUIRES: `compositor` from connectForShow().
// `monitor` names the output to play on; empty for the one the compositor
// chooses (the one the user is on). A name no output has is status 2.
int runShow(int argc, char** argv, std::unique_ptr<CompositorConnection> compositor,
            const std::string& monitor);

// The compositor WAYLAND_DISPLAY names, for the show in one window: where
// it offers ordinary windows (xdg-shell); nullptr, with `why` said, where
// there is none to reach, it does not answer, or it offers none.
std::unique_ptr<CompositorConnection> connectForWindow(std::string* why);

// Runs the show in one window on `compositor`; the exit status, as
// window_mode::runWindowMode's. REQUIRES: `compositor` from
// connectForWindow().
int runWindowMode(int argc, char** argv, std::unique_ptr<CompositorConnection> compositor);

}  // namespace wayland
