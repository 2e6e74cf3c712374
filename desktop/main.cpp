// zopzap: the desktop program. Wires the libraries: chooses the display
// backend (native Wayland where the compositor offers the layer shell, else
// X11), loads the embedded pictures, and starts the show.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "desktop/platform.h"
#include "show/assets.h"
#include "show/descriptions.h"
#include "wayland/compositor_connection.h"
#include "wayland/layer_shell_program.h"
#include "x11/x11_program.h"

namespace {

constexpr const char* kUsage =
    "Usage: zopzap [--help] [--version]\n"
    "Zop-Zap plays a self-running two-paddle rally across your screen, over your\n"
    "windows: a white and a red window are the paddles, a window with a dancing\n"
    "figure is the puck. The bar at the top centre has \"About\" and \"Close\".\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "It takes no other arguments and ignores any (Qt's standard options apply).\n"
    "On Wayland it runs natively where the compositor offers the layer shell\n"
    "(sway, KDE Plasma, Hyprland...), else on XWayland; ZOPZAP_PLATFORM=x11 or\n"
    "wayland chooses.\n"
    "Exit status: 0 when closed (also on SIGTERM or SIGINT), 1 without a display,\n"
    "when the display server goes away, at a scale factor outside 0.25 to 8, or\n"
    "on a screen too small for the show at its scale factor.\n";

// SIGTERM and SIGINT end the show as "Close" does; the handler only wakes
// the event loop through this pipe.
int signalPipe[2] = {-1, -1};

extern "C" void onTerminate(int) {
  const char byte = 1;
  const ssize_t ignored = write(signalPipe[1], &byte, 1);
  (void)ignored;
}

bool watchTerminationSignals() {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

// Qt's own words when the X server goes away, in ours; the rest as Qt says it.
// The game timer's thread is stopped, and the program ends there: Qt would
// call exit(), whose handlers in the libraries Qt loaded may still speak to
// the lost display, and Xlib then adds its own line ("X connection to :1
// broken").
QtMessageHandler qtDefaultHandler = nullptr;
std::function<void()> stopRunningProgram;
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith("The X11 connection broke")) {
    if (stopRunningProgram) stopRunningProgram();
    std::fprintf(stderr, "zopzap: the connection to the X server is lost; ending\n");
    std::fflush(nullptr);  // the trace, line-buffered, is written already
    std::_Exit(1);
  }
  // Qt's offscreen platform, where the native Wayland show keeps its
  // widgets, says so of every fixed-size box.
  if (message.startsWith("This plugin does not support propagateSizeHints")) return;
  // Without XDG_RUNTIME_DIR (a root shell, some service managers) Qt says
  // that it makes a folder of its own; nothing of the show is kept there.
  if (message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) return;
  qtDefaultHandler(type, context, message);
}

// Why no X11 display can be reached (Qt would abort there); empty if one can.
std::string x11Unreachable() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "DISPLAY is not set";
  // The server may exist without the screen the name asks for (":0.5").
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  const bool ok = xcb_connection_has_error(c) == 0 && screen >= 0 &&
                  screen < xcb_setup_roots_length(xcb_get_setup(c));
  xcb_disconnect(c);
  return ok ? std::string() : std::string(display) + " cannot be opened";
}

// Whether SIGTERM or SIGINT has come (its byte waits in the pipe).
bool terminationAsked() {
  pollfd p{signalPipe[0], POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

// Prints `text` on standard output; false, with the reason said, if it
// could not be written (a closed or full output).
bool print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return true;
  std::fprintf(stderr, "zopzap: cannot write to standard output: %s\n", std::strerror(errno));
  return false;
}

// The pictures the show needs, loaded; false with the reason said where
// one is corrupt.
struct Pictures {
  show::LoadedImage icon = show::loadImage(show::Asset::MainIcon);
  show::LoadedImage green = show::loadImage(show::Asset::SpGreen);
  show::LoadedImage red = show::loadImage(show::Asset::SpRed);
  gif::GifResult dancer = show::loadDancer();

  bool ok() const {
    for (const std::string* error : {&icon.error, &green.error, &red.error, &dancer.error}) {
      if (!error->empty()) {
        std::fprintf(stderr, "zopzap: %s\n", error->c_str());
        return false;
      }
    }
    return true;
  }
};

// Runs `program` until it ends: SIGTERM and SIGINT as "Close".
template <typename Program>
int play(Program& program) {
  QSocketNotifier terminate(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&terminate, &QSocketNotifier::activated, [&program] {
    char drained[16];
    while (read(signalPipe[0], drained, sizeof drained) > 0) {
    }
    program.closeAsIfClosePressed();
  });
  stopRunningProgram = [&program] { program.stopTicking(); };
  const int status = QApplication::exec();
  stopRunningProgram = nullptr;
  return status;
}

void setUp() {
  qtDefaultHandler = qInstallMessageHandler(onQtMessage);
#ifdef M_ARENA_MAX
  // Its four threads wake some twenty times a second between them: one
  // heap serves them all, where glibc would give each its own free pages.
  mallopt(M_ARENA_MAX, 1);
#endif
}

// The native Wayland show on `compositor`, which offers the layer shell.
int runOnWayland(int argc, char** argv, std::unique_ptr<wayland::CompositorConnection> compositor) {
  setUp();
  // The widgets live on Qt's offscreen platform: the program draws them
  // into its own surfaces.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The output's scale is checked once the compositor has chosen the
  // output (LayerShellProgram::start).
  QApplication app(argc, argv);
  QApplication::setApplicationName(show::kApplicationTitle);
  QApplication::setStyle("Fusion");
  // No widget is shown on a screen of Qt's: the "About" box, the only one
  // Qt shows, is not the last window when it closes.
  QApplication::setQuitOnLastWindowClosed(false);
  const Pictures pictures;
  if (!pictures.ok()) return 1;
  wayland::LayerShellProgram program(std::move(compositor), pictures.dancer.animation,
                                     pictures.green.image.size(), pictures.red.image.size());
  // A signal during start-up ends it as one later does.
  if (!program.start()) return terminationAsked() ? 0 : 1;
  return play(program);
}

// `waylandWhy` says why the Wayland compositor was not used, where one was
// tried.
int runOnX11(int argc, char** argv, const std::string& waylandWhy) {
  if (const std::string why = x11Unreachable(); !why.empty()) {
    if (waylandWhy.empty()) {
      std::fprintf(stderr, "zopzap: an X11 display is needed, and %s%s\n", why.c_str(),
                   why.starts_with("DISPLAY") ? " (on Wayland, XWayland provides one)" : "");
    } else {
      std::fprintf(stderr, "zopzap: no display could be used: Wayland: %s; X11: %s\n",
                   waylandWhy.c_str(), why.c_str());
    }
    return 1;
  }
  setUp();
  // Global window positions exist on X11 only; on Wayland we run on XWayland.
  qputenv("QT_QPA_PLATFORM", "xcb");
  // Court pixels are Qt's device-independent pixels: on a screen scaled by
  // the desktop (Xft.dpi) or by the user (QT_SCALE_FACTOR,
  // QT_SCREEN_SCALE_FACTORS), everything is drawn that much larger.
  // Nothing here draws with OpenGL; loading it would cost megabytes.
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
    qputenv("QT_XCB_GL_INTEGRATION", "none");
  QApplication app(argc, argv);
  QApplication::setApplicationName(show::kApplicationTitle);
  // A factor the show cannot be drawn at is refused before any window (at
  // 100 the pictures alone would take gigabytes).
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    // Qt's xcb platform paints on TrueColor displays of 15 bits and more; on
    // an 8-bit one every paint fails, each with a warning.
    if (screen->depth() < 15) {
      std::fprintf(stderr, "zopzap: the X display has %d bits per pixel; at least 15 are needed\n",
                   screen->depth());
      return 1;
    }
    // The screen's size is asked only at a factor in range: at 0 Qt's is
    // beyond what a rectangle holds.
    const double scale = screen->devicePixelRatio();
    std::string unfit = desktop::unfitScale(scale, desktop::kLeastCourt);
    if (unfit.empty()) unfit = desktop::unfitScale(scale, screen->geometry().size());
    if (!unfit.empty()) {
      std::fprintf(stderr, "zopzap: %s (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS or Xft.dpi)\n",
                   unfit.c_str());
      return 1;
    }
  }

  const Pictures pictures;
  if (!pictures.ok()) return 1;
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(pictures.icon.image)));
  x11::X11Program program(pictures.dancer.animation, pictures.green.image.size(),
                          pictures.red.image.size());
  program.start();
  return play(program);
}

int run(int argc, char** argv) {
  if (!watchTerminationSignals()) {
    std::fprintf(stderr, "zopzap: cannot watch for SIGTERM: %s\n", std::strerror(errno));
    return 1;
  }
  // ZOPZAP_PLATFORM chooses; else a Wayland compositor with the layer shell
  // gets the native show, and any other (GNOME's) the X11 one on XWayland.
  const std::string chosen = qEnvironmentVariable("ZOPZAP_PLATFORM").toStdString();
  if (!chosen.empty() && chosen != "x11" && chosen != "wayland") {
    std::fprintf(stderr, "zopzap: ZOPZAP_PLATFORM is %s; it can be x11 or wayland\n",
                 chosen.c_str());
    return 1;
  }
  const bool waylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  std::string why;
  if (chosen == "wayland" || (chosen.empty() && waylandSession)) {
    // A compositor that never answers is waited for a few seconds, and a
    // signal meanwhile ends the program as it would later.
    std::unique_ptr<wayland::CompositorConnection> compositor =
        wayland::CompositorConnection::open(&why, signalPipe[0]);
    if (terminationAsked()) return 0;
    if (compositor != nullptr && compositor->offersLayerShell())
      return runOnWayland(argc, argv, std::move(compositor));
    if (why.empty()) why = "the Wayland compositor offers no layer shell (or no output)";
    if (chosen == "wayland") {
      std::fprintf(stderr, "zopzap: %s\n", why.c_str());
      return 1;
    }
  }
  return runOnX11(argc, argv, why);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return print(kUsage) ? 0 : 1;
    if (std::strcmp(argv[i], "--version") == 0) {
      return print(std::string("zopzap ") + ZOPZAP_VERSION + "\n") ? 0 : 1;
    }
  }
  // Nothing is meant to throw; if anything does, one line, not an abort.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "zopzap: out of memory\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zopzap: unexpected failure: %s\n", e.what());
  }
  return 1;
}
