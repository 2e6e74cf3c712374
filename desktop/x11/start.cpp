#include "x11/start.h"

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "desktop/startup.h"
#include "show/descriptions.h"
#include "x11/reply.h"
#include "x11/x11_program.h"

namespace x11 {
namespace {

X11Program* running = nullptr;

// Qt's own words when the X server goes away, in ours. The game timer's
// thread is stopped, and the program ends there: Qt would call exit(),
// whose handlers in the libraries Qt loaded may still speak to the lost
// display, and Xlib then adds its own line ("X connection to :1 broken").
bool onConnectionBroken(QtMsgType, const QString& message) {
  if (!message.startsWith("The X11 connection broke")) return false;
  if (running != nullptr) running->stopTicking();
  std::fprintf(stderr, "zopzap: the connection to the X server is lost; ending\n");
  std::fflush(nullptr);  // the trace, line-buffered, is written already
  std::_Exit(1);
}

// Why the screen the show is to play on cannot show it; empty if it can.
std::string unfitScreen(const std::string& monitor) {
  const QScreen* screen = X11Program::screenNamed(monitor);
  if (screen == nullptr) return {};
  // Qt's xcb platform paints on TrueColor displays of 15 bits and more; on
  // an 8-bit one every paint fails, each with a warning.
  if (screen->depth() < 15) {
    return "the X display has " + std::to_string(screen->depth()) +
           " bits per pixel; at least 15 are needed";
  }
  // A factor the show cannot be drawn at is refused before any window (at
  // 100 the pictures alone would take gigabytes). The screen's size is
  // asked only at a factor in range: at 0 Qt's is beyond what a rectangle
  // holds.
  const double scale = screen->devicePixelRatio();
  std::string unfit = desktop::unfitScale(scale, desktop::kLeastCourt);
  if (unfit.empty()) unfit = desktop::unfitScale(scale, screen->geometry().size());
  if (!unfit.empty()) unfit += " (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS or Xft.dpi)";
  return unfit;
}

// Runs `work` with what it writes to stderr caught, up to 512 bytes, and
// returns that; where stderr cannot be caught, `work` writes it there.
template <typename Work>
std::string caughtStderr(Work work) {
  std::fflush(stderr);
  int pipe[2];
  const int saved = dup(STDERR_FILENO);
  if (saved < 0 || pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (saved >= 0) close(saved);
    work();
    return {};
  }
  const bool caught = dup2(pipe[1], STDERR_FILENO) >= 0;
  work();
  std::fflush(stderr);
  if (caught) dup2(saved, STDERR_FILENO);
  close(saved);
  close(pipe[1]);
  char text[512];
  const ssize_t n = read(pipe[0], text, sizeof text);
  close(pipe[0]);
  return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

// Whether another show runs on this display: it owns the selection
// _ZOPZAP_SHOW_S<screen>. Else this one takes it, with a window of its own
// that lives as long as the connection: a show that ends, however it ends,
// lets it go.
bool anotherShowRuns() {
  xcb_connection_t* c = qtConnection();
  // The X screen DISPLAY names (":0.1"), as xcb_connect takes it.
  int number = 0;
  char* host = nullptr;
  int displayNumber = 0;
  if (xcb_parse_display(nullptr, &host, &displayNumber, &number) != 0) std::free(host);
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < number && screens.rem > 1; ++i) xcb_screen_next(&screens);
  const xcb_screen_t* screen = screens.data;
  const std::string name = "_ZOPZAP_SHOW_S" + std::to_string(number);
  const auto atomReply = own(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  if (!atomReply) return false;  // a display that answers nothing: the show finds out
  const xcb_atom_t atom = atomReply->atom;
  const auto owner = [c, atom] {
    const auto reply =
        own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr));
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
  };
  if (owner() != XCB_WINDOW_NONE) return true;
  const xcb_window_t mine = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, mine, screen->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_set_selection_owner(c, mine, atom, XCB_CURRENT_TIME);
  // Another show that asked at the same time may have got it.
  return owner() != mine;
}

}  // namespace

std::string displayUnreachable() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "DISPLAY is not set";
  // A server that refuses the connection tells why, and libxcb writes that
  // to stderr itself, with a blank line: kept for the one line said.
  bool ok = false;
  const std::string said = caughtStderr([&ok] {
    // The server may exist without the screen the name asks for (":0.5").
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    ok = xcb_connection_has_error(c) == 0 && screen >= 0 &&
         screen < xcb_setup_roots_length(xcb_get_setup(c));
    xcb_disconnect(c);
  });
  if (ok) return {};
  if (const std::string reason = said.substr(0, said.find('\n')); !reason.empty())
    return "the X server at " + std::string(display) + " refused the connection: " + reason;
  return std::string(display) + " cannot be opened";
}

void useQtXcbPlatform() {
  qputenv("QT_QPA_PLATFORM", "xcb");
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
    qputenv("QT_XCB_GL_INTEGRATION", "none");
}

xcb_connection_t* qtConnection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

int runShow(int argc, char** argv, const std::string& waylandWhy, const std::string& monitor) {
  if (const std::string why = displayUnreachable(); !why.empty()) {
    if (waylandWhy.empty() && why.starts_with("the X server")) {
      std::fprintf(stderr, "zopzap: %s\n", why.c_str());
    } else if (waylandWhy.empty()) {
      std::fprintf(stderr, "zopzap: an X11 display is needed, and %s%s\n", why.c_str(),
                   why.starts_with("DISPLAY") ? " (on Wayland, XWayland provides one)" : "");
    } else {
      std::fprintf(stderr, "zopzap: no display could be used: Wayland: %s; X11: %s\n",
                   waylandWhy.c_str(), why.c_str());
    }
    return 1;
  }
  desktop::setUpProcess(onConnectionBroken);
  // Global window positions exist on X11 only; on Wayland we run on XWayland.
  // Court pixels are Qt's device-independent pixels: on a screen scaled by
  // the desktop (Xft.dpi) or by the user (QT_SCALE_FACTOR,
  // QT_SCREEN_SCALE_FACTORS), everything is drawn that much larger.
  useQtXcbPlatform();
  auto decoding = desktop::decodeDancerAside();
  QApplication app(argc, argv);
  QApplication::setApplicationName(show::kApplicationTitle);
  if (!monitor.empty()) {
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens()) names << screen->name();
    if (!names.contains(QString::fromStdString(monitor)))
      return desktop::sayNoMonitorNamed(monitor, names.join(", ").toStdString());
  }
  if (anotherShowRuns()) return desktop::sayAnotherShowRuns();
  if (const std::string unfit = unfitScreen(monitor); !unfit.empty()) {
    std::fprintf(stderr, "zopzap: %s\n", unfit.c_str());
    return 1;
  }
  const desktop::Pictures pictures(std::move(decoding));
  if (!pictures.ok()) return 1;
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(pictures.icon.image)));
  X11Program program(pictures.dancer.animation, pictures.green.image.size(),
                     pictures.red.image.size(), monitor);
  program.start();
  running = &program;
  const int status = desktop::play(program);
  running = nullptr;
  return status;
}

}  // namespace x11
