// The X11 backend of the program, on Qt's xcb platform: the four windows'
// widgets and their X11 sides, the puck's frames, the capture, and the
// filter that keeps the X server's notices about pure moves from costing
// Qt work. The timers, the lock and the trace are desktop::Program's.
//
// Threads as in desktop::Program: `shared_` is guarded by its lock; the X
// connection is in it, so every request of ours goes out with the lock
// held. Public calls: user-interface thread, lock not held.
#pragma once

#include <QAbstractNativeEventFilter>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/program.h"
#include "gif/decode.h"
#include "widgets/widgets.h"
#include "x11/puck_frames.h"
#include "x11/puck_window.h"
#include "x11/window.h"
#include "x11/wm_states.h"
#include "x11/xcb_connection.h"

namespace x11 {

using widgets::MainWindow;
using widgets::makePaddleWindow;

class X11Program final : public desktop::Program, private QAbstractNativeEventFilter {
 public:
  // REQUIRES: a QApplication on the xcb platform. `dancer` outlives this.
  // The show plays on the monitor named `monitor` (a RandR monitor, Qt's
  // screen name) while it exists, else on the primary one.
  X11Program(const gif::GifAnimation& dancer, QSize greenPicture, QSize redPicture,
             std::string monitor = {});
  // The screen of Qt's named `monitor`, or the primary one where it is
  // empty or none has that name; nullptr where there is none at all.
  static QScreen* screenNamed(const std::string& monitor);
  ~X11Program() override;

  // Start-up: the timers armed, FormCreate, the main window shown maximized,
  // then the red, the white and the puck window made and shown.
  void start() EXCLUDES(lock_);

  // The Platform, for the handlers, which run with the lock held.
  desktop::DesktopCapture captureDesktop() REQUIRES(lock_) override;
  void commitBounds() REQUIRES(lock_) override;

 private:
  // A follower as the handlers hold it: the window in its slot now, which
  // a window made anew replaces (renew). Every call with the lock held.
  class CurrentWindow final : public desktop::WindowOps {
   public:
    explicit CurrentWindow(const std::unique_ptr<Window>* slot) : slot_(slot) {}
    desktop::Outer outer() const override { return (*slot_)->outer(); }
    void setOuter(const desktop::Outer& bounds, desktop::Bound changed) override {
      (*slot_)->setOuter(bounds, changed);
    }
    void restore() override { (*slot_)->restore(); }
    void close() override { (*slot_)->close(); }

   private:
    const std::unique_ptr<Window>* slot_;
  };
  // What the game timer's thread and the user-interface thread share.
  struct Shared {
    explicit Shared(xcb_connection_t* connection) : x(connection) {}
    XcbConnection x;
    std::unique_ptr<Window> mainWindow, rightPaddleWindow, leftPaddleWindow, puckWindow;
    CurrentWindow rightPaddle{&rightPaddleWindow}, leftPaddle{&leftPaddleWindow}, puck{&puckWindow};
    // Windows a window made anew replaced: kept, retired, for the work they
    // set going that may still come.
    std::vector<std::unique_ptr<Window>> retired;
    // The followers' Window::Context::followersCorner.
    std::optional<PlacedCorner> followersCorner;
    std::optional<PuckFrames> puckFrames;
    // The puck's pictures on the server tell of their first exposure, where
    // the frames start; no other exposure is looked at under the lock.
    bool awaitingPictureExposure = false;
  };
  enum Which { kMain, kRightPaddle, kLeftPaddle, kPuck };

  // desktop::Program's hooks.
  void beforeTick() REQUIRES(lock_) override { shared_.x.takeRequestCount(); }
  int afterTick() REQUIRES(lock_) override { return shared_.x.takeRequestCount(); }
  std::optional<gif::Millis> nextFrameDue() REQUIRES(lock_) override {
    return shared_.puckFrames->nextDue();
  }
  void showNextFrame() REQUIRES(lock_) override;
  // The widget's part of the main window's restore, which the bar timer's
  // handler does: before the handler, outside the lock.
  void barComing() EXCLUDES(lock_) override;
  void barCame() EXCLUDES(lock_) override { mainWidget_->aboutButton().setFocus(); }
  void openBox(const std::string& text) EXCLUDES(lock_) override;

  // The four windows, the main window first.
  std::array<Window*, 4> windows() REQUIRES(lock_);
  // A follower's part of the start: no focus, no close or minimize, its
  // moves muted, a paddle's colour filled in by the server, and made anew
  // where the window manager keeps it minimized; then shown at `place`.
  void showFollower(Which which, const show::Description& place) REQUIRES(lock_);
  // The follower `which` made anew, at its place now: its widget's native
  // window destroyed and made again (a new id), a new Window for it, and
  // for the puck its pictures on the new window.
  void renew(Which which) EXCLUDES(lock_);
  std::unique_ptr<Window>& slotOf(Which which) REQUIRES(lock_);
  QWidget& widgetOf(Which which) const;
  // Where the X server can hold them, the puck's frames are shown as
  // pictures on its window from its first exposure on; else, once they
  // have begun, its widget paints them.
  void showPuckPictures() REQUIRES(lock_);
  // Where the widget paints the puck: it is handed the frame's box.
  void showFrameOnWidget() REQUIRES(lock_);
  // The puck's first frame, once its window can show it.
  void beginFrames() REQUIRES(lock_);

  // The screen the show plays on (screenNamed(monitor_)), or its geometry,
  // changed (a monitor added, removed or resized): the court and the
  // windows' origin follow it.
  void followScreen() EXCLUDES(lock_);
  void screenChanged(QRect geometry) EXCLUDES(lock_);

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
  // Another program's window was activated: ours that stay on top and that
  // the window manager stacked below it are raised again.
  void keepAboveActive() REQUIRES(lock_);
  // Handles an X event about our window `which`; whether Qt is spared it.
  bool handle(const WindowEvent& notice, Which which) REQUIRES(lock_);

  // The followers' widgets, X windows and Window objects, and the puck's
  // frames, made once the main window is on its way.
  void makeFollowers() EXCLUDES(lock_);

  const std::string monitor_;        // the monitor asked for; empty for the primary one
  const gif::GifAnimation& dancer_;  // the puck's pictures, made with the followers
  double scale_ = 1;                 // X pixels per court pixel on the show's screen
  bool unmanagedFollowers_ = false;  // override-redirect; read-only after construction
  xcb_atom_t frameExtentsAtom_ = XCB_ATOM_NONE, stateAtom_ = XCB_ATOM_NONE,
             icccmStateAtom_ = XCB_ATOM_NONE;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_atom_t activeWindowAtom_ = XCB_ATOM_NONE;
  xcb_atom_t protocolsAtom_ = XCB_ATOM_NONE, deleteWindowAtom_ = XCB_ATOM_NONE;
  // Client messages of a window manager's own that Qt need not hear of.
  std::array<xcb_atom_t, 2> foreignMessages_{};
  // The widgets and their X windows, for the user-interface thread; a
  // window's id changes only where a paddle is made anew (renew), on that
  // thread. Before shared_, which ends first:
  // the X side lets go of the windows while they still exist.
  std::unique_ptr<MainWindow> mainWidget_;
  std::unique_ptr<QWidget> rightPaddleWidget_, leftPaddleWidget_;
  std::unique_ptr<PuckWindow> puckWidget_;
  std::array<xcb_window_t, 4> ids_{};
  QMetaObject::Connection screenWatch_;  // the primary screen's geometry changes
  Shared shared_ GUARDED_BY(lock_);
};

}  // namespace x11
