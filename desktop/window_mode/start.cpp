#include "window_mode/start.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "desktop/startup.h"
#include "window_mode/window_mode_program.h"
#include "window_mode/xcb_put.h"
#include "x11/reply.h"
#include "x11/start.h"
#include "x11/xcb_connection.h"

namespace window_mode {
namespace {

using x11::qtConnection;

// The size of window `id`; nullopt where there is no such window.
std::optional<QSize> sizeOf(std::uint32_t id) {
  xcb_connection_t* c = qtConnection();
  xcb_generic_error_t* error = nullptr;
  const auto g = x11::own(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), &error));
  std::free(error);
  if (!g) return std::nullopt;
  return QSize(g->width, g->height);
}

// The window --root draws into: xscreensaver's, where it names one, else
// the root window. Nullopt, with the reason said, for a name that is no id.
std::optional<std::uint32_t> rootTarget() {
  if (const char* named = std::getenv("XSCREENSAVER_WINDOW"); named != nullptr && *named != 0) {
    const std::optional<std::uint32_t> id = windowIdOf(named);
    if (!id) std::fprintf(stderr, "zopzap: XSCREENSAVER_WINDOW is %s, not a window id\n", named);
    return id;
  }
  return xcb_setup_roots_iterator(xcb_get_setup(qtConnection())).data->root;
}

// Ends the show at once when the window drawn into goes: the X server
// destroys the view's window with it, and Qt must not go on with that.
class DestroyWatch final : public QAbstractNativeEventFilter {
 public:
  DestroyWatch(std::uint32_t target, std::uint32_t view) : target_(target), view_(view) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
    if (destroyed->window != view_ && destroyed->window != target_) return false;
    gone();
    return true;
  }
  // Says so and ends, status 1, without a word more to the X server; but
  // where SIGTERM or SIGINT came first, that end goes on, status 0:
  // xscreensaver ends a hack with SIGTERM and takes its window away at once.
  void gone() const {
    if (desktop::terminationAsked()) return;
    std::fprintf(stderr, "zopzap: the window 0x%x it drew into went away\n", target_);
    std::fflush(stderr);
    std::_Exit(1);
  }

 private:
  std::uint32_t target_, view_;
};

}  // namespace

std::optional<std::uint32_t> windowIdOf(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long id = std::strtoul(text, &end, 0);
  if (errno != 0 || end == text || *end != 0 || id == 0 || id > 0xffffffffUL || *text == '-')
    return std::nullopt;
  return static_cast<std::uint32_t>(id);
}

int runWindowMode(int argc, char** argv, const std::optional<Into>& into) {
  if (const std::string why = x11::displayUnreachable(); !why.empty()) {
    std::fprintf(stderr, "zopzap: the show in one window needs an X11 display, and %s\n",
                 why.c_str());
    return 1;
  }
  desktop::setUpProcess();
  x11::useQtXcbPlatform();
  // The view puts a few small rectangles a tick: through shared memory each
  // flush waits for the server's word that it is done with it, a wake-up
  // more (91 a second against 72 without).
  if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  auto decoding = desktop::decodeDancerAside();
  QApplication app(argc, argv);
  QApplication::setApplicationName(show::kApplicationTitle);
  std::optional<std::uint32_t> target;
  if (into) {
    target = into->root ? rootTarget() : into->id;
    if (!target) return 1;
  }
  std::optional<QSize> targetSize;
  if (target) {
    targetSize = sizeOf(*target);
    if (!targetSize) {
      std::fprintf(stderr, "zopzap: there is no window 0x%x to draw into\n", *target);
      return 1;
    }
  }
  const desktop::Pictures pictures(std::move(decoding));
  if (!pictures.ok()) return 1;
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(pictures.icon.image)));
  using Kind = WindowModeProgram::Kind;
  // Before the program: the view, a child of it, goes first.
  std::unique_ptr<QWindow> foreign;
  WindowModeProgram program(pictures.dancer.animation, pictures.green.image.size(),
                            pictures.red.image.size(), target ? Kind::Screensaver : Kind::Window);
  std::optional<DestroyWatch> destroyWatch;
  QTimer watch;
  if (target) {
    // A child of the window given, as large as it, and as large again
    // whenever it changes; gone, the show ends.
    foreign.reset(QWindow::fromWinId(*target));
    program.view().setAttribute(Qt::WA_NativeWindow);
    program.view().winId();
    program.view().windowHandle()->setParent(foreign.get());
    program.view().move(0, 0);
    destroyWatch.emplace(*target, static_cast<std::uint32_t>(program.view().winId()));
    qApp->installNativeEventFilter(&*destroyWatch);
    // Its size looked at four times a second: no event of the window's own
    // reaches a client that did not make it, without changing its mask.
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const std::optional<QSize> now = sizeOf(*target);
      if (!now) return destroyWatch->gone();
      if (*now != program.view().size()) program.view().resize(*now);
    });
    watch.start(250);
  }
  // Drawn by the program and put straight into the window, where it takes
  // the program's pixels as they are: no wake-up of this thread a tick.
  x11::XcbConnection x(qtConnection());
  const auto view = static_cast<xcb_window_t>(program.view().winId());
  std::optional<XcbPut> puts;
  if (x.takesRgb32(view)) {
    puts.emplace(x, view);
    program.drawWith(
        [&puts](const QImage& picture, const QRegion& region,
                const WindowModeProgram::Parts& parts) { puts->put(picture, region, parts); },
        true);
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  program.start(targetSize.value_or(
      WindowModeProgram::startSize(screen != nullptr ? screen->availableSize() : QSize())));
  const int status = desktop::play(program);
  // No put after this, as the pixmaps and the connection go before it.
  program.stopTicking();
  return status;
}

}  // namespace window_mode
