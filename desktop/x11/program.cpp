#include "x11/program.h"

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "show/timeline.h"

namespace x11 {
namespace {

xcb_connection_t* qtConnection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

}  // namespace

Program::Shared::Shared(const QElapsedTimer& clock, xcb_connection_t* connection,
                        std::function<void(UiWork::Work)> runLocked)
    : trace(clock), x(connection), ui(std::move(runLocked)) {}

Program::Program(const gif::GifAnimation& dancer, QSize greenPicture, QSize redPicture)
    : shared_(clock_, qtConnection(), [this](UiWork::Work work) { runLocked(std::move(work)); }) {
  clock_.start();
  // Qt keeps a screen's top-left the same in its own pixels and the X
  // server's; sizes differ by the screen's scale factor.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint origin = screen->geometry().topLeft();
  scale_ = screen->devicePixelRatio();

  // weston's window manager draws a window's frame anew at every request
  // to move it, with new pixmaps that XWayland hands to weston as a file
  // descriptor each: some 800 a second for the three followers, and
  // XWayland ends where weston falls behind with reading them. There the
  // followers bypass the window manager, as menus do, and the paddles draw
  // their title bars themselves.
  unmanagedFollowers_ = shared_.x.windowManagerName() == "Weston WM";
  mainWidget_ = std::make_unique<MainWindow>();
  rightPaddleWidget_ = makePaddleWindow(Qt::red, unmanagedFollowers_);
  leftPaddleWidget_ = makePaddleWindow(Qt::white, unmanagedFollowers_);
  puckWidget_ = std::make_unique<PuckWindow>([this] {
    QTimer::singleShot(0, puckWidget_.get(), [this] {
      runLocked([this] {
        lock_.assertHeld();
        if (shared_.puckFrames->started()) return;
        shared_.puckFrames->begin();
        showFrameOnWidget();
        scheduleFrame();
      });
    });
  });
  if (unmanagedFollowers_) {
    for (QWidget* w : std::initializer_list<QWidget*>{rightPaddleWidget_.get(),
                                                      leftPaddleWidget_.get(), puckWidget_.get()})
      w->setWindowFlag(Qt::X11BypassWindowManagerHint);
  }
  // The native windows are made now, once: no flags or parents change
  // once shown.
  ids_ = {static_cast<xcb_window_t>(mainWidget_->winId()),
          static_cast<xcb_window_t>(rightPaddleWidget_->winId()),
          static_cast<xcb_window_t>(leftPaddleWidget_->winId()),
          static_cast<xcb_window_t>(puckWidget_->winId())};

  frameExtentsAtom_ = shared_.x.atom("_NET_FRAME_EXTENTS");
  stateAtom_ = shared_.x.atom("_NET_WM_STATE");
  icccmStateAtom_ = shared_.x.atom("WM_STATE");
  foreignMessages_ = {shared_.x.atom("_E_COMP_FLUSH"), shared_.x.atom("_E_COMP_DUMP")};
  root_ = shared_.x.root();
  activeWindowAtom_ = shared_.x.atom("_NET_ACTIVE_WINDOW");
  // Which window is active, for keepAboveActive.
  shared_.x.setEventMask(root_, shared_.x.eventMaskOf(root_) | XCB_EVENT_MASK_PROPERTY_CHANGE);
  const Window::Context context{shared_.x, origin, scale_, shared_.trace, shared_.ui};
  shared_.mainWindow.emplace("mainWindow", *mainWidget_, ids_[kMain], context);
  // Whatever the frame, the buttons stay whole.
  shared_.mainWindow->setMinimumClientHeight(show::kBarMinimumClientHeight);
  shared_.rightPaddleWindow.emplace("rightPaddleWindow", *rightPaddleWidget_, ids_[kRightPaddle],
                                    context);
  shared_.leftPaddleWindow.emplace("leftPaddleWindow", *leftPaddleWidget_, ids_[kLeftPaddle],
                                   context);
  shared_.puckWindow.emplace("puckWindow", *puckWidget_, ids_[kPuck], context);
  shared_.puckFrames.emplace(dancer, clock_, shared_.trace);
  shared_.handlers.emplace(*this, greenPicture, redPicture);

  QObject::connect(&mainWidget_->aboutButton(), &QPushButton::clicked, [this] {
    runLocked([this] {
      lock_.assertHeld();
      shared_.handlers->Button2Click();
    });
  });
  QObject::connect(&mainWidget_->closeButton(), &QPushButton::clicked, [this] {
    runLocked([this] {
      lock_.assertHeld();
      shared_.handlers->Button1Click();
    });
  });
  barTimer_.setTimerType(Qt::PreciseTimer);
  barTimer_.setInterval(show::kBarTimerMs);
  QObject::connect(&barTimer_, &QTimer::timeout, [this] {
    restoreMainWidget();
    runLocked([this] {
      lock_.assertHeld();
      shared_.handlers->Timer1Timer();
    });
    mainWidget_->aboutButton().setFocus();
    runLocked([this] {
      lock_.assertHeld();
      shared_.trace.line("bar");
    });
  });
  qApp->installNativeEventFilter(this);
}

Program::~Program() {
  gameTimer_.stop();
  qApp->removeNativeEventFilter(this);
}

template <typename Work>
void Program::runLocked(Work&& work) {
  std::vector<UiWork::Work> after;
  {
    const desktop::MutexLock held(lock_);
    work();
    after = shared_.ui.take();
  }
  for (const UiWork::Work& w : after) w();
}

std::array<Window*, 4> Program::windows() {
  return {&*shared_.mainWindow, &*shared_.rightPaddleWindow, &*shared_.leftPaddleWindow,
          &*shared_.puckWindow};
}

desktop::WindowOps& Program::mainWindow() {
  return *shared_.mainWindow;
}
desktop::WindowOps& Program::rightPaddleWindow() {
  return *shared_.rightPaddleWindow;
}
desktop::WindowOps& Program::leftPaddleWindow() {
  return *shared_.leftPaddleWindow;
}
desktop::WindowOps& Program::puckWindow() {
  return *shared_.puckWindow;
}

void Program::commitBounds() {
  for (Window* window : windows()) window->commit();
  shared_.x.flush();
}

void Program::stopBarTimer() {
  shared_.ui.add([this] { barTimer_.stop(); });
}

void Program::start() {
  // The timers are armed as the main window's description is read, before
  // its creation handler runs; the game timer's thread starts once the
  // windows have been shown, and catches up at once if its first tick is
  // due by then.
  const auto armed = std::chrono::steady_clock::now();
  barTimer_.start();
  runLocked([this] {
    lock_.assertHeld();
    shared_.handlers->FormCreate();
    shared_.mainWindow->showMaximized();
    for (Window* follower :
         {&*shared_.rightPaddleWindow, &*shared_.leftPaddleWindow, &*shared_.puckWindow}) {
      follower->refuseFocus();
      follower->stayAround();
      follower->keepQuiet();
    }
    // The paddle windows are one colour, which the server fills in itself:
    // windows passing over them cost no repaint.
    shared_.rightPaddleWindow->setServerBackground(Qt::red);
    shared_.leftPaddleWindow->setServerBackground(Qt::white);
    if (!unmanagedFollowers_) {  // else Qt draws their title bars
      shared_.rightPaddleWindow->leaveExposuresToServer();
      shared_.leftPaddleWindow->leaveExposuresToServer();
    }
    if (shared_.x.takesRgb32(ids_[kPuck])) {
      // The frames are drawn on the game timer's thread: a frame costs one
      // small request there, and the user-interface thread stays asleep.
      shared_.puckFrames->showOn(std::make_unique<WindowPictures>(shared_.x, ids_[kPuck], scale_));
      awaitingPictureExposure_ = true;
    }
    shared_.rightPaddleWindow->show(show::kRightPaddleWindow, true);
    shared_.leftPaddleWindow->show(show::kLeftPaddleWindow, true);
    shared_.puckWindow->show(show::kPuckWindow, true);
  });
  runLocked([this, armed] {
    lock_.assertHeld();
    gameTimer_.start(
        lock_, armed + std::chrono::milliseconds(show::kGameTimerMs),
        std::chrono::milliseconds(show::kGameTimerMs), [this] {
          lock_.assertHeld();
          shared_.x.takeRequestCount();  // what went out between ticks is not this tick's
          shared_.handlers->TimerSpelTimer();
          shared_.trace.tick(shared_.handlers->rally(), shared_.x.takeRequestCount());
          shared_.ui.post();
        });
    const rally::Court& court = shared_.handlers->rally().PanelBana;
    char scale[32];
    std::snprintf(scale, sizeof scale, "scale %g", scale_);
    shared_.trace.line("backend x11");
    if (unmanagedFollowers_) shared_.trace.line("followers unmanaged");
    shared_.trace.line(scale);
    shared_.trace.line("court " + std::to_string(court.Width) + " " + std::to_string(court.Height));
    shared_.trace.line("shown");
  });
}

void Program::closeAsIfClosePressed() {
  runLocked([this] {
    lock_.assertHeld();
    shared_.trace.line("signal");
    shared_.handlers->Button1Click();
  });
}

desktop::DesktopCapture Program::captureDesktop() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  // The copy is made and dropped on the server: the 8 MB of a 1920 x 1080
  // screen never cross into the program, whose size alone is used.
  const double ratio = screen->devicePixelRatio();
  const QRect r = screen->geometry();
  const QSize pixels(qRound(r.width() * ratio), qRound(r.height() * ratio));
  if (!shared_.x.copyRootArea(r.x(), r.y(), pixels.width(), pixels.height())) return {};
  return {pixels, ratio};
}

std::uint64_t Program::timeOfDaySeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                    std::chrono::nanoseconds(1));
}

void Program::showMessage(const std::string& text) {
  shared_.trace.line("about-open");
  shared_.ui.add([this, text] { openBox(text); });
}

void Program::restoreMainWidget() {
  mainWidget_->showNormal();
  mainWidget_->raise();
  mainWidget_->activateWindow();
}

void Program::openBox(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, show::kApplicationTitle, QString::fromStdString(text),
                  QMessageBox::Ok);
  // Application-modal: the bar and the followers ignore input while it is
  // open, and the timers go on ticking in its loop. Above the stay-on-top
  // windows, or it would open under them.
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
  runLocked([this] {
    lock_.assertHeld();
    shared_.trace.line("about-closed");
  });
}

void Program::scheduleFrame() {
  const auto due = shared_.puckFrames->nextDue();
  if (!due) return;
  const auto wait = std::chrono::milliseconds(std::max<qint64>(0, *due - clock_.elapsed()));
  gameTimer_.runAt(lock_, std::chrono::steady_clock::now() + wait, [this] {
    lock_.assertHeld();
    shared_.puckFrames->next();
    showFrameOnWidget();
    scheduleFrame();
    shared_.ui.post();
  });
}

void Program::showFrameOnWidget() {
  if (shared_.puckFrames->pictures() != nullptr) return;
  shared_.ui.add([this, box = shared_.puckFrames->box()] { puckWidget_->showBox(box); });
}

bool Program::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto& event = *static_cast<const xcb_generic_event_t*>(message);
  if ((event.response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
    // enlightenment's compositor sends every window messages of its own,
    // which Qt would warn of on stderr, one line each.
    const xcb_atom_t kind = reinterpret_cast<const xcb_client_message_event_t&>(event).type;
    return std::find(foreignMessages_.begin(), foreignMessages_.end(), kind) !=
           foreignMessages_.end();
  }
  if ((event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
    const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (p.window == root_ && p.atom == activeWindowAtom_ && activeWindowAtom_ != XCB_ATOM_NONE) {
      runLocked([this] {
        lock_.assertHeld();
        shared_.ui.lockedAfter(0, qApp, [this] {
          lock_.assertHeld();
          keepAboveActive();
        });
      });
      return false;
    }
  }
  const Notice notice = noticeOf(event, frameExtentsAtom_, stateAtom_, icccmStateAtom_);
  if (notice.kind == Notice::Kind::None) return false;
  const auto ours = std::find(ids_.begin(), ids_.end(), notice.window);
  bool spared = false;
  if (ours != ids_.end()) {
    runLocked([&] {
      lock_.assertHeld();
      spared = handle(notice, static_cast<Which>(ours - ids_.begin()));
    });
  } else if (notice.kind == Notice::Kind::Exposed && awaitingPictureExposure_) {
    // The puck's first exposure comes to its picture, which covers the puck
    // window from before the window is first mapped; it starts the
    // animation, and is the last the program hears of.
    runLocked([&] {
      lock_.assertHeld();
      WindowPictures* pictures = shared_.puckFrames->pictures();
      if (!pictures->holds(notice.window)) return;
      spared = true;
      if (!pictures->leaveExposuresToServer()) return;  // before any new picture
      awaitingPictureExposure_ = false;
      shared_.puckWindow->leaveExposuresToServer();
      if (!shared_.puckFrames->started()) {
        shared_.puckFrames->begin();
        scheduleFrame();
      }
    });
  }
  return spared;
}

void Program::keepAboveActive() {
  Connection& x = shared_.x;
  const std::vector<xcb_window_t> active = x.windowsOf(root_, activeWindowAtom_);
  if (active.empty() || active[0] == XCB_WINDOW_NONE ||
      std::find(ids_.begin(), ids_.end(), active[0]) != ids_.end()) {
    return;
  }
  // An activated window that stays on top or fills the screen may cover ours.
  const std::vector<xcb_atom_t> itsStates = x.atomsOf(active[0], stateAtom_);
  for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"}) {
    if (holds(itsStates, x.atom(state))) return;
  }
  const xcb_atom_t above = x.atom("_NET_WM_STATE_ABOVE");
  std::vector<xcb_window_t> staysOnTop;
  for (const xcb_window_t w : ids_) {
    if (holds(x.atomsOf(w, stateAtom_), above)) staysOnTop.push_back(w);
  }
  const std::vector<xcb_window_t> buried =
      buriedUnder(x.windowsOf(root_, x.atom("_NET_CLIENT_LIST_STACKING")), active[0], staysOnTop);
  // Raised as a pager raises a window: no focus, no activation.
  constexpr std::uint32_t kFromPager = 2, kAbove = 0;
  for (const xcb_window_t w : buried) {
    x.sendToWindowManager(w, x.atom("_NET_RESTACK_WINDOW"),
                          {kFromPager, XCB_WINDOW_NONE, kAbove, 0, 0});
  }
  if (!buried.empty()) {
    shared_.trace.line("raise " + std::to_string(buried.size()));
    x.flush();
  }
}

bool Program::handle(const Notice& notice, Which which) {
  Window& window = *windows()[which];
  // Frames and states are looked at after Qt has seen the event too, so
  // that its window state is fresh, and the window manager has likely
  // finished the frame.
  switch (notice.kind) {
    case Notice::Kind::Reframed:  // a new frame, or none where the window manager has gone
      shared_.ui.lockedAfter(0, qApp, [&window] { window.frameChanged(true); });
      return false;
    case Notice::Kind::ExtentsChanged:
      shared_.ui.lockedAfter(0, qApp, [&window] { window.frameChanged(false); });
      return false;
    case Notice::Kind::StateChanged:
      shared_.ui.lockedAfter(0, qApp, [&window] { window.stateChanged(); });
      return false;
    case Notice::Kind::Mapped:
    case Notice::Kind::Unmapped:
      window.mapChanged(notice.kind == Notice::Kind::Mapped);
      return false;
    case Notice::Kind::Configured:
      // Qt still gets this event whatever the window's event mask becomes.
      return spareQt(which == kMain ? Role::Main : Role::Follower, window.configured(notice));
    case Notice::Kind::Exposed:  // the window's own: Qt paints it
    case Notice::Kind::None:
      return false;
  }
  return false;
}

}  // namespace x11
