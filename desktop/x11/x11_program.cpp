#include "x11/x11_program.h"

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "show/timeline.h"
#include "x11/start.h"

namespace x11 {
namespace {

// Each window's name in the trace and its description, by X11Program::Which
// (the main window, maximized, has none).
constexpr std::array<const char*, 4> kNames = {"mainWindow", "rightPaddleWindow",
                                               "leftPaddleWindow", "puckWindow"};
constexpr std::array<const show::Description*, 4> kDescriptions = {
    nullptr, &show::kRightPaddleWindow, &show::kLeftPaddleWindow, &show::kPuckWindow};

}  // namespace

X11Program::X11Program(const gif::GifAnimation& dancer, QSize greenPicture, QSize redPicture,
                       std::string monitor)
    : monitor_(std::move(monitor)), dancer_(dancer), shared_(qtConnection()) {
  // The atoms the start asks for, in one round trip.
  shared_.x.internAtoms({"_NET_FRAME_EXTENTS",
                         "_NET_WM_STATE",
                         "WM_STATE",
                         "_E_COMP_FLUSH",
                         "_E_COMP_DUMP",
                         "_NET_ACTIVE_WINDOW",
                         "WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "WM_TAKE_FOCUS",
                         "_MOTIF_WM_HINTS",
                         "_NET_WM_STATE_STICKY",
                         "_NET_WM_STATE_SKIP_TASKBAR",
                         "_NET_WM_STATE_SKIP_PAGER",
                         "_NET_WM_STATE_ABOVE",
                         "_NET_WM_DESKTOP",
                         "_NET_SUPPORTED",
                         "_NET_WM_STATE_MAXIMIZED_VERT",
                         "_NET_WM_STATE_MAXIMIZED_HORZ",
                         "_NET_WM_STATE_DEMANDS_ATTENTION",
                         "_NET_WM_STATE_HIDDEN",
                         "_NET_CLIENT_LIST_STACKING",
                         "_NET_RESTACK_WINDOW",
                         "_NET_SUPPORTING_WM_CHECK",
                         "UTF8_STRING",
                         "_NET_WM_NAME"});
  // Qt keeps a screen's top-left the same in its own pixels and the X
  // server's; sizes differ by the screen's scale factor.
  const QScreen* screen = screenNamed(monitor_);
  const QPoint origin = screen->geometry().topLeft();
  scale_ = screen->devicePixelRatio();

  // Under weston's window manager, the followers bypass it (makeFollowers).
  unmanagedFollowers_ = shared_.x.windowManagerName() == "Weston WM";
  // The main window alone for now: shown first, it is on the screen
  // while the followers are made (start).
  mainWidget_ = std::make_unique<MainWindow>();
  // Made at the size Qt gives it as it is first shown, so that the X
  // server has no change of size to tell of then (Qt would ask where its
  // frame is at the news: three round trips). The window manager sizes it.
  mainWidget_->adjustSize();
  ids_[kMain] = static_cast<xcb_window_t>(mainWidget_->winId());

  frameExtentsAtom_ = shared_.x.atom("_NET_FRAME_EXTENTS");
  stateAtom_ = shared_.x.atom("_NET_WM_STATE");
  icccmStateAtom_ = shared_.x.atom("WM_STATE");
  foreignMessages_ = {shared_.x.atom("_E_COMP_FLUSH"), shared_.x.atom("_E_COMP_DUMP")};
  root_ = shared_.x.root();
  activeWindowAtom_ = shared_.x.atom("_NET_ACTIVE_WINDOW");
  protocolsAtom_ = shared_.x.atom("WM_PROTOCOLS");
  deleteWindowAtom_ = shared_.x.atom("WM_DELETE_WINDOW");
  // Which window is active, for keepAboveActive; the screen's size, for
  // the court.
  shared_.x.setEventMask(root_, shared_.x.eventMaskOf(root_) | XCB_EVENT_MASK_PROPERTY_CHANGE |
                                    XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  shared_.mainWindow =
      std::make_unique<Window>(kNames[kMain], *mainWidget_, ids_[kMain],
                               Window::Context{shared_.x, origin, scale_, core_.trace, core_.ui});
  // Whatever the frame, the buttons stay whole.
  shared_.mainWindow->setMinimumClientHeight(show::kBarMinimumClientHeight);
  // The followers' slots are filled before any handler but FormCreate runs.
  makeHandlers({shared_.mainWindow.get(), &shared_.rightPaddle, &shared_.leftPaddle, &shared_.puck},
               greenPicture, redPicture);
  mainWidget_->onButtons([this] { aboutClicked(); }, [this] { closeClicked(); });
  qApp->installNativeEventFilter(this);
}

X11Program::~X11Program() {
  stopTicking();
  qApp->removeNativeEventFilter(this);
}

std::array<Window*, 4> X11Program::windows() {
  return {&*shared_.mainWindow, &*shared_.rightPaddleWindow, &*shared_.leftPaddleWindow,
          &*shared_.puckWindow};
}

void X11Program::commitBounds() {
  for (Window* window : windows()) window->commit();
  shared_.x.flush();
}

void X11Program::start() {
  // The timers are armed as the main window's description is read, before
  // its creation handler runs; the game timer's thread starts once the
  // windows have been shown, and catches up at once if its first tick is
  // due by then.
  const auto armed = std::chrono::steady_clock::now();
  barTimer_.start();
  runLocked([this]() REQUIRES(lock_) {
    core_.handlers->FormCreate();
    shared_.mainWindow->showMaximized();
  });
  // On its way to the screen (the X server's, with the window manager's
  // work to come) while the rest is made.
  runLocked([this]() REQUIRES(lock_) { shared_.x.flush(); });
  makeFollowers();
  runLocked([this]() REQUIRES(lock_) {
    showPuckPictures();
    for (const Which which : {kRightPaddle, kLeftPaddle, kPuck})
      showFollower(which, *kDescriptions[which]);
  });
  runLocked([this, armed]() REQUIRES(lock_) {
    startGameTimer(armed);
    std::vector<std::string> notes;
    if (unmanagedFollowers_) notes.emplace_back("followers unmanaged");
    traceShown("x11", notes, scale_);
  });
  // A monitor added or removed may be the one asked for, or make another
  // the primary one.
  for (const auto signal : {&QGuiApplication::primaryScreenChanged, &QGuiApplication::screenAdded,
                            &QGuiApplication::screenRemoved})
    QObject::connect(qApp, signal, mainWidget_.get(), [this] {
      // Once Qt's list of screens has taken the change.
      QTimer::singleShot(0, mainWidget_.get(), [this] { followScreen(); });
    });
  followScreen();
}

void X11Program::makeFollowers() {
  rightPaddleWidget_ = makePaddleWindow(Qt::red, unmanagedFollowers_);
  leftPaddleWidget_ = makePaddleWindow(Qt::white, unmanagedFollowers_);
  puckWidget_ = std::make_unique<PuckWindow>([this] {
    QTimer::singleShot(0, puckWidget_.get(), [this] {
      runLocked([this]() REQUIRES(lock_) {
        if (shared_.puckFrames->started()) return;
        beginFrames();
        showFrameOnWidget();
      });
    });
  });
  // weston's window manager draws a window's frame anew at every request
  // to move it, with new pixmaps that XWayland hands to weston as a file
  // descriptor each: some 800 a second for the three followers, and
  // XWayland ends where weston falls behind with reading them. There the
  // followers bypass the window manager, as menus do, and the paddles draw
  // their title bars themselves.
  QPoint origin;
  runLocked([&]() REQUIRES(lock_) { origin = shared_.mainWindow->origin(); });
  for (const Which which : {kRightPaddle, kLeftPaddle, kPuck}) {
    QWidget& widget = widgetOf(which);
    if (unmanagedFollowers_) widget.setWindowFlag(Qt::X11BypassWindowManagerHint);
    // The native windows are made now, once, where they are first shown:
    // no flags or parents change once shown.
    Window::placeForShow(widget, *kDescriptions[which], origin);
    ids_[which] = static_cast<xcb_window_t>(widget.winId());
  }
  runLocked([this, origin]() REQUIRES(lock_) {
    const Window::Context context{shared_.x,   origin,   scale_,
                                  core_.trace, core_.ui, &shared_.followersCorner};
    for (const Which which : {kRightPaddle, kLeftPaddle, kPuck})
      slotOf(which) =
          std::make_unique<Window>(kNames[which], widgetOf(which), ids_[which], context);
    shared_.puckFrames.emplace(dancer_, clock_, core_.trace);
  });
}

void X11Program::showFollower(Which which, const show::Description& place) {
  Window& follower = *windows()[which];
  follower.refuseFocus();
  follower.refuseCloseAndMinimize();
  follower.muteMovesOnceSettled();
  if (which != kPuck) {
    // The paddle windows are one colour, which the server fills in itself:
    // windows passing over them cost no repaint.
    follower.setServerBackground(which == kRightPaddle ? Qt::red : Qt::white);
    if (!unmanagedFollowers_) follower.leaveExposuresToServer();  // else Qt draws their title bars
  }
  follower.renewWith([this, which] { renew(which); });
  follower.show(place, true);
}

std::unique_ptr<Window>& X11Program::slotOf(Which which) {
  switch (which) {
    case kMain:
      return shared_.mainWindow;
    case kRightPaddle:
      return shared_.rightPaddleWindow;
    case kLeftPaddle:
      return shared_.leftPaddleWindow;
    case kPuck:
      break;
  }
  return shared_.puckWindow;
}

QWidget& X11Program::widgetOf(Which which) const {
  switch (which) {
    case kMain:
      return *mainWidget_;
    case kRightPaddle:
      return *rightPaddleWidget_;
    case kLeftPaddle:
      return *leftPaddleWidget_;
    case kPuck:
      break;
  }
  return *puckWidget_;
}

void X11Program::showPuckPictures() {
  if (shared_.x.takesRgb32(ids_[kPuck])) {
    // The frames are drawn on the game timer's thread: a frame costs one
    // small request there, and the user-interface thread stays asleep.
    shared_.puckFrames->showOn(std::make_unique<WindowPictures>(shared_.x, ids_[kPuck], scale_));
    shared_.awaitingPictureExposure = true;
  } else if (shared_.puckFrames->started()) {
    showFrameOnWidget();
  }
}

void X11Program::renew(Which which) {
  QWidget& widget = widgetOf(which);
  std::optional<show::Description> place;
  QPoint origin;
  runLocked([&]() REQUIRES(lock_) {
    std::unique_ptr<Window>& slot = slotOf(which);
    if (slot->closed()) return;  // the show ends
    // Where it is, of its size at the start: the next tick gives it its
    // size, with the frame taken off, as at the start.
    const show::Description& first = *kDescriptions[which];
    place = show::Description{slot->outer().left, slot->outer().top, first.clientWidth,
                              first.clientHeight};
    origin = slot->origin();
    // Kept where it is, sending nothing, until its successor takes its place.
    slot->retire();
    // The puck's pictures are children of its window: gone with them now,
    // while it is there.
    if (which == kPuck) shared_.puckFrames->dropPictures();
  });
  if (!place) return;
  // The X window goes, and Qt makes a new one, of a new id.
  widget.hide();
  widget.windowHandle()->destroy();
  const auto id = static_cast<xcb_window_t>(widget.winId());
  ids_[which] = id;
  runLocked([&]() REQUIRES(lock_) {
    std::unique_ptr<Window>& slot = slotOf(which);
    shared_.retired.push_back(std::move(slot));
    slot = std::make_unique<Window>(kNames[which], widget, id,
                                    Window::Context{shared_.x, origin, scale_, core_.trace,
                                                    core_.ui, &shared_.followersCorner});
    if (which == kPuck) showPuckPictures();
    showFollower(which, *place);
    shared_.x.flush();
  });
}

QScreen* X11Program::screenNamed(const std::string& monitor) {
  if (!monitor.empty()) {
    for (QScreen* screen : QGuiApplication::screens()) {
      if (screen->name().toStdString() == monitor) return screen;
    }
  }
  return QGuiApplication::primaryScreen();
}

void X11Program::followScreen() {
  QObject::disconnect(screenWatch_);
  QScreen* screen = screenNamed(monitor_);
  if (screen == nullptr) return;  // none for now: the show stays where it was
  screenWatch_ = QObject::connect(screen, &QScreen::geometryChanged,
                                  [this](const QRect& geometry) { screenChanged(geometry); });
  screenChanged(screen->geometry());
}

void X11Program::screenChanged(QRect geometry) {
  // Qt's screen geometry is in its device-independent pixels, the court's;
  // its top-left is the same in X pixels. A screen made smaller than its
  // monitor (xrandr --fb) shows only the part of the monitor on it.
  QRect shown = geometry;
  runLocked([this, &shown]() REQUIRES(lock_) {
    for (Window* window : windows()) window->setOrigin(shown.topLeft());
    const QSize root = shared_.x.rootSize();
    if (root.isEmpty()) return;
    // In court pixels, truncated: the court never reaches past the screen.
    const auto court = [this](int xPixels) { return static_cast<int>(xPixels / scale_ + 1e-9); };
    shown.setWidth(std::min(shown.width(), court(root.width() - shown.left())));
    shown.setHeight(std::min(shown.height(), court(root.height() - shown.top())));
  });
  desktopResized(shown.size());
}

desktop::DesktopCapture X11Program::captureDesktop() {
  const QScreen* screen = screenNamed(monitor_);
  if (screen == nullptr) return {};
  // The copy is made and dropped on the server: the 8 MB of a 1920 x 1080
  // screen never cross into the program, whose size alone is used.
  const double ratio = screen->devicePixelRatio();
  const QRect r = screen->geometry();
  const QSize pixels(qRound(r.width() * ratio), qRound(r.height() * ratio));
  if (!shared_.x.copyRootArea(r.x(), r.y(), pixels.width(), pixels.height())) return {};
  return {pixels, ratio};
}

void X11Program::barComing() {
  mainWidget_->showNormal();
  mainWidget_->raise();
  mainWidget_->activateWindow();
}

void X11Program::openBox(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, show::kApplicationTitle, QString::fromStdString(text),
                  QMessageBox::Ok);
  // Application-modal: the bar and the followers ignore input while it is
  // open, and the timers go on ticking in its loop. Above the stay-on-top
  // windows, or it would open under them.
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

void X11Program::showNextFrame() {
  shared_.puckFrames->next();
  showFrameOnWidget();
}

void X11Program::beginFrames() {
  shared_.puckFrames->begin();
  scheduleFrame();
}

void X11Program::showFrameOnWidget() {
  if (shared_.puckFrames->pictures() != nullptr) return;
  core_.ui.add([this, box = shared_.puckFrames->box()] { puckWidget_->showBox(box); });
}

bool X11Program::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto& event = *static_cast<const xcb_generic_event_t*>(message);
  const int kind = event.response_type & 0x7f;
  if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE) {
    // A key the X server gives one of our windows while the "About" box is
    // open goes to the box, as it would where the window manager left the
    // keyboard with the box: Qt drops it at a window the box blocks. With
    // the box open, xmonad gives the bar the keyboard at every move of a
    // window it manages and Qt hands it on to the box, some 17 times a
    // second, so a key pressed then reached the bar (seen: Return at the
    // bar, the box still open).
    auto& key = *static_cast<xcb_key_press_event_t*>(message);
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && std::find(ids_.begin(), ids_.end(), key.event) != ids_.end()) {
      key.event = static_cast<xcb_window_t>(modal->winId());
    }
    return false;
  }
  if (kind == XCB_CLIENT_MESSAGE) {
    const auto& m = reinterpret_cast<const xcb_client_message_event_t&>(event);
    const auto ours = std::find(ids_.begin(), ids_.end(), m.window);
    if (m.type == protocolsAtom_ && m.format == 32 && m.data.data32[0] == deleteWindowAtom_ &&
        ours != ids_.end()) {
      runLocked([&]() REQUIRES(lock_) { windows()[ours - ids_.begin()]->closeAsked(); });
      return false;
    }
    // enlightenment's compositor sends every window messages of its own,
    // which Qt would warn of on stderr, one line each.
    return std::find(foreignMessages_.begin(), foreignMessages_.end(), m.type) !=
           foreignMessages_.end();
  }
  if (kind == XCB_CONFIGURE_NOTIFY &&
      reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == root_) {
    // The screen's size changed (RandR): the part of the monitor on it may.
    if (const QScreen* screen = screenNamed(monitor_)) screenChanged(screen->geometry());
    return false;
  }
  if (kind == XCB_PROPERTY_NOTIFY) {
    const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (p.window == root_ && p.atom == activeWindowAtom_ && activeWindowAtom_ != XCB_ATOM_NONE) {
      runLocked([this]() REQUIRES(lock_) {
        core_.ui.lockedAfter(0, qApp, [this]() REQUIRES(lock_) { keepAboveActive(); });
      });
      return false;
    }
  }
  const WindowEvent notice = windowEventOf(event, frameExtentsAtom_, stateAtom_, icccmStateAtom_);
  if (notice.kind == WindowEvent::Kind::None) return false;
  const auto ours = std::find(ids_.begin(), ids_.end(), notice.window);
  bool spared = false;
  if (ours != ids_.end()) {
    runLocked([&]() REQUIRES(lock_) {
      spared = handle(notice, static_cast<Which>(ours - ids_.begin()));
    });
  } else if (notice.kind == WindowEvent::Kind::Exposed) {
    // The puck's first exposure comes to its picture, which covers the puck
    // window from before the window is first mapped; it starts the
    // animation, and is the last the program hears of.
    runLocked([&]() REQUIRES(lock_) {
      if (!shared_.awaitingPictureExposure) return;
      WindowPictures* pictures = shared_.puckFrames->pictures();
      if (!pictures->holds(notice.window)) return;
      spared = true;
      if (!pictures->leaveExposuresToServer()) return;  // before any new picture
      shared_.awaitingPictureExposure = false;
      shared_.puckWindow->leaveExposuresToServer();
      if (!shared_.puckFrames->started()) beginFrames();
    });
  }
  return spared;
}

void X11Program::keepAboveActive() {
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
    core_.trace.line("raise " + std::to_string(buried.size()));
    x.flush();
  }
}

bool X11Program::handle(const WindowEvent& notice, Which which) {
  Window& window = *windows()[which];
  // Frames and states are looked at after Qt has seen the event too, so
  // that its window state is fresh, and the window manager has likely
  // finished the frame.
  switch (notice.kind) {
    case WindowEvent::Kind::Reframed:  // a new frame, or none where the window manager has gone
      core_.ui.lockedAfter(0, qApp, [&window] { window.frameChanged(true); });
      return false;
    case WindowEvent::Kind::ExtentsChanged:
      core_.ui.lockedAfter(0, qApp, [&window] { window.frameChanged(false); });
      return false;
    case WindowEvent::Kind::StateChanged:
      window.stateNews();
      return false;
    case WindowEvent::Kind::Mapped:
    case WindowEvent::Kind::Unmapped:
      window.mapChanged(notice.kind == WindowEvent::Kind::Mapped);
      return false;
    case WindowEvent::Kind::Configured:
      // Qt still gets this event whatever the window's event mask becomes.
      return qtMaySkipConfigure(which == kMain ? Role::Main : Role::Follower,
                                window.configureKeptSize(notice));
    case WindowEvent::Kind::Exposed:  // the window's own: Qt paints it
    case WindowEvent::Kind::None:
      return false;
  }
  return false;
}

}  // namespace x11
