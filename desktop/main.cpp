// zopzap: the desktop program. Reads its arguments, chooses the display
// backend (native Wayland where the compositor offers the layer shell, else
// X11) and runs the show on it (x11/start.h, wayland/start.h).
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QtGlobal>

#include "desktop/startup.h"
#include "wayland/start.h"
#include "window_mode/start.h"
#include "x11/start.h"

namespace {

constexpr const char* kUsage =
    "Usage: zopzap [--monitor NAME | --window | --root | --window-id ID] [--help]\n"
    "              [--version]\n"
    "Zop-Zap plays a self-running two-paddle rally across your screen, over your\n"
    "windows: a white and a red window are the paddles, a window with a dancing\n"
    "figure is the puck. The bar at the top centre has \"About\" and \"Close\".\n"
    "\n"
    "  --monitor NAME  play on that monitor (X11: a RandR monitor, as xrandr\n"
    "                  --listmonitors names it; Wayland: an output, as HDMI-A-1);\n"
    "                  by default the primary monitor (X11) or the one you are on\n"
    "                  (Wayland)\n"
    "  --window        play in one ordinary window instead, resizable, the bar in\n"
    "                  it (for kiosks, tiling window managers, or to watch)\n"
    "  --root, --window-id ID\n"
    "                  as a screensaver for xscreensaver: draw on the root window\n"
    "                  (or XSCREENSAVER_WINDOW), or into window ID, with no bar;\n"
    "                  SIGTERM ends it (one dash works too: -root, -window-id)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Qt's standard options apply (-display, -platform, -style...); -h is --help,\n"
    "and any other option is refused.\n"
    "On Wayland it runs natively where the compositor offers the layer shell\n"
    "(sway, KDE Plasma, Hyprland...), else on XWayland; --window, where it\n"
    "decorates ordinary windows (sway, KDE Plasma, cage...), else on XWayland;\n"
    "ZOPZAP_PLATFORM=x11 or wayland chooses.\n"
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

// What the command line asks for: the show over the desktop (on `monitor`,
// empty for the default one), or in one window, or into one.
struct Wanted {
  std::string monitor;
  bool oneWindow = false;
  std::optional<window_mode::Into> into;
};

// The show in one window, on the backend the session and `chosen`
// (ZOPZAP_PLATFORM) choose. Unchosen, a Wayland compositor that offers
// ordinary windows and decorates them gets a Wayland window; one that
// leaves the decorations to the client (GNOME's) an X11 window on
// XWayland, which it decorates, where there is an X display.
int runInOneWindow(int argc, char** argv, const std::string& chosen) {
  const bool x11Display = !qEnvironmentVariableIsEmpty("DISPLAY");
  if (chosen == "wayland" || (chosen.empty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))) {
    std::string why;
    auto compositor = wayland::connectForWindow(&why);
    if (desktop::terminationAsked()) return 0;
    if (compositor != nullptr &&
        (chosen == "wayland" || compositor->decoratesToplevels() || !x11Display))
      return wayland::runWindowMode(argc, argv, std::move(compositor));
    if (chosen == "wayland" || !x11Display) {
      std::fprintf(stderr, "zopzap: %s\n", why.c_str());
      return 1;
    }
  }
  return window_mode::runWindowMode(argc, argv, std::nullopt);
}

// The show on the backend the session and ZOPZAP_PLATFORM choose.
int run(int argc, char** argv, const Wanted& wanted) {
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
  // The screensaver draws into an X window it is given.
  if (wanted.into) return window_mode::runWindowMode(argc, argv, wanted.into);
  if (wanted.oneWindow) return runInOneWindow(argc, argv, chosen);
  const std::string& monitor = wanted.monitor;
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
  Wanted wanted;
  std::string& monitor = wanted.monitor;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return print(kUsage) ? 0 : 1;
    if (arg == "--version") return print(std::string("zopzap ") + ZOPZAP_VERSION + "\n") ? 0 : 1;
    // xscreensaver's options, with one dash or two.
    const std::string_view bare = arg.substr(arg.starts_with("--") ? 2 : 1);
    if (arg.starts_with("-") && (bare == "window" || bare == "root")) {
      if (bare == "window") wanted.oneWindow = true;
      if (bare == "root") wanted.into = window_mode::Into{.root = true, .id = std::nullopt};
      continue;
    }
    if (arg.starts_with("-") && (bare == "window-id" || bare.starts_with("window-id="))) {
      const char* value = bare == "window-id" ? (i + 1 < argc ? argv[++i] : "")
                                              : argv[i] + (arg.size() - bare.size()) + 10;
      const std::optional<std::uint32_t> id = window_mode::windowIdOf(value);
      if (!id) {
        std::fprintf(stderr,
                     "zopzap: --window-id needs a window's id, as 0x2a00003 (zopzap --help)\n");
        return 2;
      }
      wanted.into = window_mode::Into{.root = false, .id = id};
      continue;
    }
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
    const int ways = (!monitor.empty()) + wanted.oneWindow + wanted.into.has_value();
    if (ways > 1) {
      std::fprintf(stderr,
                   "zopzap: --monitor, --window, --root and --window-id go one at a time\n");
      return 2;
    }
    return run(argc, argv, wanted);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "zopzap: out of memory\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zopzap: unexpected failure: %s\n", e.what());
  }
  return 1;
}
