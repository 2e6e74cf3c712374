// zopzap: the desktop program. Reads its arguments, chooses the display
// backend (native Wayland where the compositor offers the layer shell, else
// X11) and runs the show on it (x11/start.h, wayland/start.h).
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QtGlobal>

#include "desktop/startup.h"
#include "wayland/start.h"
#include "x11/start.h"

namespace {

constexpr const char* kUsage =
    "Usage: zopzap [--monitor NAME] [--help] [--version]\n"
    "Zop-Zap plays a self-running two-paddle rally across your screen, over your\n"
    "windows: a white and a red window are the paddles, a window with a dancing\n"
    "figure is the puck. The bar at the top centre has \"About\" and \"Close\".\n"
    "\n"
    "  --monitor NAME  play on that monitor (X11: a RandR monitor, as xrandr\n"
    "                  --listmonitors names it; Wayland: an output, as HDMI-A-1);\n"
    "                  by default the primary monitor (X11) or the one you are on\n"
    "                  (Wayland)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Qt's standard options apply (-display, -platform, -style...); -h is --help,\n"
    "and any other option is refused.\n"
    "On Wayland it runs natively where the compositor offers the layer shell\n"
    "(sway, KDE Plasma, Hyprland...), else on XWayland; ZOPZAP_PLATFORM=x11 or\n"
    "wayland chooses.\n"
    "Exit status: 0 when closed (also on SIGTERM or SIGINT), 1 without a display,\n"
    "when the display server goes away, at a scale factor outside 0.25 to 8, or\n"
    "on a screen too small for the show at its scale factor; 2 for a monitor\n"
    "that does not exist, an option without its value, or an unknown option.\n";

// Prints `text` on standard output; false, with the reason said, if it
// could not be written (a closed or full output).
bool print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return true;
  std::fprintf(stderr, "zopzap: cannot write to standard output: %s\n", std::strerror(errno));
  return false;
}

// Qt's own options, which QApplication takes from the command line, with one
// dash or two: those followed by a value, and those without one.
constexpr std::array<std::string_view, 28> kQtOptionsWithValue = {"style",
                                                                  "stylesheet",
                                                                  "platform",
                                                                  "platformpluginpath",
                                                                  "platformtheme",
                                                                  "plugin",
                                                                  "qmljsdebugger",
                                                                  "qwindowgeometry",
                                                                  "qwindowicon",
                                                                  "qwindowtitle",
                                                                  "session",
                                                                  "display",
                                                                  "geometry",
                                                                  "fn",
                                                                  "font",
                                                                  "bg",
                                                                  "background",
                                                                  "fg",
                                                                  "foreground",
                                                                  "btn",
                                                                  "button",
                                                                  "name",
                                                                  "title",
                                                                  "visual",
                                                                  "ncols",
                                                                  "cmap",
                                                                  "im",
                                                                  "inputstyle"};
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                      "sync"};

// Whether `arg` (with its dashes) is one of Qt's options; `takesValue` then
// says whether the next argument is its value.
bool qtOption(std::string_view arg, bool* takesValue) {
  arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
  const auto eq = arg.find('=');
  const std::string_view name = arg.substr(0, eq);
  const auto is = [name](std::string_view known) { return known == name; };
  if (std::any_of(kQtFlags.begin(), kQtFlags.end(), is)) {
    *takesValue = false;
    return true;
  }
  if (!std::any_of(kQtOptionsWithValue.begin(), kQtOptionsWithValue.end(), is)) return false;
  *takesValue = eq == std::string_view::npos;
  return true;
}

// The show on the backend the session and ZOPZAP_PLATFORM choose, on
// `monitor` (empty: the default one).
int run(int argc, char** argv, const std::string& monitor) {
  if (!desktop::watchTerminationSignals()) {
    std::fprintf(stderr, "zopzap: cannot watch for SIGTERM: %s\n", std::strerror(errno));
    return 1;
  }
  const std::string chosen = qEnvironmentVariable("ZOPZAP_PLATFORM").toStdString();
  if (!chosen.empty() && chosen != "x11" && chosen != "wayland") {
    std::fprintf(stderr, "zopzap: ZOPZAP_PLATFORM is %s; it can be x11 or wayland\n",
                 chosen.c_str());
    return 1;
  }
  if (chosen.empty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "zopzap: no display: neither WAYLAND_DISPLAY nor DISPLAY is set\n");
    return 1;
  }
  // Unchosen, a Wayland compositor with the layer shell gets the native
  // show, and any other (GNOME's) the X11 one on XWayland.
  std::string why;
  if (chosen == "wayland" || (chosen.empty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))) {
    auto compositor = wayland::connectForShow(&why);
    if (desktop::terminationAsked()) return 0;
    if (compositor != nullptr) return wayland::runShow(argc, argv, std::move(compositor), monitor);
    if (chosen == "wayland") {
      std::fprintf(stderr, "zopzap: %s\n", why.c_str());
      return 1;
    }
  }
  return x11::runShow(argc, argv, why, monitor);
}

}  // namespace

int main(int argc, char** argv) {
  std::string monitor;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return print(kUsage) ? 0 : 1;
    if (arg == "--version") return print(std::string("zopzap ") + ZOPZAP_VERSION + "\n") ? 0 : 1;
    if (arg.starts_with("--monitor=")) {
      monitor = arg.substr(10);
    } else if (arg == "--monitor") {
      if (i + 1 < argc) monitor = argv[++i];
    } else if (bool takesValue = false; arg.starts_with("-") && arg != "-") {
      if (!qtOption(arg, &takesValue)) {
        std::fprintf(stderr, "zopzap: unknown option %s (see zopzap --help)\n", argv[i]);
        return 2;
      }
      if (takesValue) ++i;
      continue;
    } else {
      continue;
    }
    if (monitor.empty()) {
      std::fprintf(stderr, "zopzap: --monitor needs a monitor's name (zopzap --help)\n");
      return 2;
    }
  }
  // Nothing is meant to throw; if anything does, one line, not an abort.
  try {
    return run(argc, argv, monitor);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "zopzap: out of memory\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zopzap: unexpected failure: %s\n", e.what());
  }
  return 1;
}
