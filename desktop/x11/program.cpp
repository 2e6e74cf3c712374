#include "x11/program.h"

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "show/timeline.h"

namespace x11 {
namespace {

xcb_connection_t* qtConnection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

}  // namespace

Program::Program(const gif::GifAnimation& dancer, QSize greenPicture, QSize redPicture)
    : trace_(clock_), x11_(qtConnection()) {
  clock_.start();
  frameExtentsAtom_ = x11_.atom("_NET_FRAME_EXTENTS");
  stateAtom_ = x11_.atom("_NET_WM_STATE");
  // Qt keeps a screen's top-left the same in its own pixels and the X
  // server's; sizes differ by the screen's scale factor.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint origin = screen->geometry().topLeft();
  scale_ = screen->devicePixelRatio();

  mainWidget_ = std::make_unique<MainWindow>();
  rightPaddleWidget_ = makePaddleWindow(Qt::red);
  leftPaddleWidget_ = makePaddleWindow(Qt::white);
  puckWidget_ = std::make_unique<PuckWindow>(dancer, clock_, lock_,
                                             [this](std::size_t i) { trace_.frame(i); });
  const Window::Context context{x11_, origin, scale_, trace_, lock_};
  mainWindow_ = std::make_unique<Window>("mainWindow", *mainWidget_, context);
  // Whatever the frame, the buttons stay whole.
  mainWindow_->setMinimumClientHeight(show::kBarMinimumClientHeight);
  rightPaddleWindow_ = std::make_unique<Window>("rightPaddleWindow", *rightPaddleWidget_, context);
  leftPaddleWindow_ = std::make_unique<Window>("leftPaddleWindow", *leftPaddleWidget_, context);
  puckWindow_ = std::make_unique<Window>("puckWindow", *puckWidget_, context);

  handlers_ = std::make_unique<desktop::MainFormHandlers>(*this, greenPicture, redPicture);
  QObject::connect(&mainWidget_->aboutButton(), &QPushButton::clicked, [this] {
    const std::lock_guard held(lock_);
    handlers_->Button2Click();
  });
  QObject::connect(&mainWidget_->closeButton(), &QPushButton::clicked, [this] {
    const std::lock_guard held(lock_);
    handlers_->Button1Click();
  });
  barTimer_.setTimerType(Qt::PreciseTimer);
  barTimer_.setInterval(show::kBarTimerMs);
  QObject::connect(&barTimer_, &QTimer::timeout, [this] {
    const std::lock_guard held(lock_);
    handlers_->Timer1Timer();
    mainWidget_->aboutButton().setFocus();
    trace_.line("bar");
  });
  qApp->installNativeEventFilter(this);
}

Program::~Program() {
  gameTimer_.stop();
  qApp->removeNativeEventFilter(this);
}

void Program::commitBounds() {
  for (Window* window : windows()) window->commit();
  x11_.flush();
}

void Program::start() {
  const std::lock_guard held(lock_);
  // The timers are armed as the main window's description is read, before
  // its creation handler runs. The first tick waits for the lock: until the
  // windows have been shown.
  gameTimer_.start(std::chrono::milliseconds(show::kGameTimerMs), [this] {
    x11_.takeRequestCount();  // what went out between ticks is not this tick's
    handlers_->TimerSpelTimer();
    trace_.tick(handlers_->rally(), x11_.takeRequestCount());
  });
  barTimer_.start();
  handlers_->FormCreate();
  mainWindow_->showMaximized();
  for (Window* follower : {rightPaddleWindow_.get(), leftPaddleWindow_.get(), puckWindow_.get()}) {
    follower->refuseFocus();
    follower->stayAround();
    follower->keepQuiet();
  }
  // The paddle windows are one colour, which the server fills in itself:
  // windows passing over them cost no repaint.
  rightPaddleWindow_->setServerBackground(Qt::red);
  leftPaddleWindow_->setServerBackground(Qt::white);
  rightPaddleWindow_->leaveExposuresToServer();
  leftPaddleWindow_->leaveExposuresToServer();
  if (x11_.takesRgb32(puckWindow_->window())) {
    puckPictures_ = std::make_unique<WindowPictures>(x11_, puckWindow_->window(), scale_);
    // The frames are drawn on the game timer's thread too: a frame costs one
    // small request there, and the user-interface thread stays asleep.
    puckWidget_->drawOnServer(
        [this](std::optional<std::size_t> name, const std::function<QImage()>& draw) {
          puckPictures_->show(name, draw);
        },
        [this](gif::Millis due) {
          const auto wait = std::chrono::milliseconds(std::max<qint64>(0, due - clock_.elapsed()));
          gameTimer_.runAt(std::chrono::steady_clock::now() + wait,
                           [this] { puckWidget_->nextFrame(); });
        });
  }
  rightPaddleWindow_->show(show::kRightPaddleWindow, true);
  leftPaddleWindow_->show(show::kLeftPaddleWindow, true);
  puckWindow_->show(show::kPuckWindow, true);
  const rally::Court& court = handlers_->rally().PanelBana;
  char scale[32];
  std::snprintf(scale, sizeof scale, "scale %g", scale_);
  trace_.line(scale);
  trace_.line(
      ("court " + std::to_string(court.Width) + " " + std::to_string(court.Height)).c_str());
  trace_.line("shown");
}

void Program::closeAsIfClosePressed() {
  const std::lock_guard held(lock_);
  trace_.line("signal");
  handlers_->Button1Click();
}

desktop::DesktopCapture Program::captureDesktop() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  // The copy is made and dropped on the server: the 8 MB of a 1920 x 1080
  // screen never cross into the program, whose size alone is used.
  const double ratio = screen->devicePixelRatio();
  const QRect r = screen->geometry();
  const QSize pixels(qRound(r.width() * ratio), qRound(r.height() * ratio));
  if (!x11_.copyRootArea(r.x(), r.y(), pixels.width(), pixels.height())) return {};
  return {pixels, ratio};
}

std::uint64_t Program::timeOfDaySeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                    std::chrono::nanoseconds(1));
}

void Program::showMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, show::kApplicationTitle, QString::fromStdString(text),
                  QMessageBox::Ok);
  // Application-modal: the bar and the followers ignore input while it is
  // open, and the timers go on ticking in its loop. Above the stay-on-top
  // windows, or it would open under them.
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  trace_.line("about-open");
  {
    // Its loop takes the lock for what it handles, and the ticks go on.
    struct Unlocked {
      std::mutex& lock;
      explicit Unlocked(std::mutex& l) : lock(l) { lock.unlock(); }
      ~Unlocked() { lock.lock(); }
    } unlocked(lock_);
    box.exec();
  }
  trace_.line("about-closed");
}

void Program::later(std::function<void()> then) {
  QTimer::singleShot(0, qApp, [this, then = std::move(then)] {
    const std::lock_guard held(lock_);
    then();
  });
}

bool Program::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const std::lock_guard held(lock_);
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const int kind = event->response_type & 0x7f;
  if (kind == XCB_REPARENT_NOTIFY) {
    // A new frame (or none, where the window manager has gone). After Qt
    // has seen the event too, and the window manager has likely finished
    // the frame.
    const auto* notify = static_cast<const xcb_reparent_notify_event_t*>(message);
    for (Window* window : windows()) {
      if (window->window() == notify->window) {
        later([window] { window->frameChanged(true); });
      }
    }
    return false;
  }
  if (kind == XCB_MAP_NOTIFY || kind == XCB_UNMAP_NOTIFY) {
    const xcb_window_t mapped = kind == XCB_MAP_NOTIFY
                                    ? static_cast<const xcb_map_notify_event_t*>(message)->window
                                    : static_cast<const xcb_unmap_notify_event_t*>(message)->window;
    for (Window* window : windows()) {
      if (window->window() == mapped) window->mapChanged(kind == XCB_MAP_NOTIFY);
    }
    return false;
  }
  if (kind == XCB_CONFIGURE_NOTIFY) {
    const auto* notify = static_cast<const xcb_configure_notify_event_t*>(message);
    for (Window* window : windows()) {
      if (window->window() != notify->window) continue;
      const bool fromWindowManager = (event->response_type & 0x80) != 0;
      if (fromWindowManager) window->placedBy(notify->x, notify->y);  // in root coordinates
      // Qt still gets this event whatever the window's event mask becomes.
      window->configured(QSize(notify->width, notify->height));
      // A follower that only moved: Qt would ask the server for the frame
      // margins again, a round trip per window and tick, to update a
      // position nothing reads (the Window keeps its own). Size changes
      // go to Qt.
      return window != mainWindow_.get() && window->isMoveOnly(notify->width, notify->height);
    }
    return false;
  }
  if (kind == XCB_EXPOSE) {
    // The server draws the followers itself, and the paddles never hear of
    // exposures; the puck's first starts its animation, and is the last one
    // it hears of. It comes to its picture, which covers the puck window
    // from before the window is first mapped.
    const auto* expose = static_cast<const xcb_expose_event_t*>(message);
    if (puckPictures_ && puckPictures_->holds(expose->window)) {
      if (puckPictures_->leaveExposuresToServer()) {  // before any new picture
        puckWindow_->leaveExposuresToServer();
        puckWidget_->exposed();
      }
      return true;
    }
    return false;
  }
  if (kind != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  if (notify->atom != frameExtentsAtom_ && notify->atom != stateAtom_) return false;
  for (Window* window : windows()) {
    if (window->window() != notify->window) continue;
    // After Qt has seen the event too, so that its window state is fresh.
    if (notify->atom == frameExtentsAtom_) {
      later([window] { window->frameChanged(false); });
    } else {
      later([window] { window->stateChanged(); });
    }
  }
  return false;
}

}  // namespace x11
