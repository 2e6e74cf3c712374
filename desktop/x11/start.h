// The X11 show's start, for main(): the display checked (reachable, of 15
// bits a pixel or more, at a scale the show can be drawn at), Qt on its
// xcb platform, the X11Program shown and run until it ends.
#pragma once

#include <xcb/xcb.h>

#include <string>

namespace x11 {

// Why no X11 display can be reached (Qt would abort there); empty if one can.
std::string displayUnreachable();

// Qt on its xcb platform, without OpenGL (nothing here draws with it, and
// loading it would cost megabytes). REQUIRES: before the QApplication.
void useQtXcbPlatform();
// Qt's connection to the X server. REQUIRES: a QApplication on xcb.
xcb_connection_t* qtConnection();

// Runs the show on the X11 display DISPLAY names; the exit status, every
// failure said in one line on stderr. `waylandWhy` says why the Wayland
// compositor was not used, where one was tried. REQUIRES:
// desktop::watchTerminationSignals() done.
// `monitor` names the monitor to play on (a RandR monitor); empty for the
// primary one. A name no monitor has is status 2.
int runShow(int argc, char** argv, const std::string& waylandWhy, const std::string& monitor);

}  // namespace x11
