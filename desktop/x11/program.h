// The X11 program: the Platform the handlers run against, on Qt's xcb
// platform. It owns the four windows' widgets and their X11 sides, the game
// and bar timers, the puck's frames, the trace, and the filter that keeps
// the X server's notices about pure moves from costing Qt work.
//
// Threads: the game tick and the puck's frames run on the game timer's
// thread, all else on the user-interface thread. What both touch is
// `shared_`, guarded by `lock_`; every handler runs with it held, one at a
// time. Widgets are called on the user-interface thread alone and never
// under the lock: what a handler asks of them (UiWork) runs once the lock
// is given up. Public calls: user-interface thread, lock not held.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "desktop/handlers.h"
#include "desktop/mutex.h"
#include "desktop/platform.h"
#include "desktop/ticker.h"
#include "desktop/trace.h"
#include "gif/decode.h"
#include "widgets/widgets.h"
#include "x11/connection.h"
#include "x11/puck_frames.h"
#include "x11/puck_window.h"
#include "x11/window.h"

namespace x11 {

using widgets::MainWindow;
using widgets::makePaddleWindow;

class Program final : public desktop::Platform, private QAbstractNativeEventFilter {
 public:
  // REQUIRES: a QApplication on the xcb platform. `dancer` outlives this.
  Program(const gif::GifAnimation& dancer, QSize greenPicture, QSize redPicture);
  ~Program() override;

  // Start-up: the timers armed, FormCreate, the main window shown maximized,
  // then the red, the white and the puck window.
  void start() EXCLUDES(lock_);
  // Ends the show as "Close" does: the followers hidden, then the main window.
  void closeAsIfClosePressed() EXCLUDES(lock_);
  // No tick or frame runs once this returns: for an exit() that skips the
  // destructor.
  void stopTicking() EXCLUDES(lock_) { gameTimer_.stop(); }

  // The Platform, for the handlers, which run with the lock held.
  desktop::DesktopCapture captureDesktop() REQUIRES(lock_) override;
  std::uint64_t timeOfDaySeed() override;
  desktop::WindowOps& mainWindow() REQUIRES(lock_) override;
  desktop::WindowOps& rightPaddleWindow() REQUIRES(lock_) override;
  desktop::WindowOps& leftPaddleWindow() REQUIRES(lock_) override;
  desktop::WindowOps& puckWindow() REQUIRES(lock_) override;
  void commitBounds() REQUIRES(lock_) override;
  void stopBarTimer() REQUIRES(lock_) override;
  // The box opens once the handler has ended and the lock is free, so that
  // the ticks go on while it is open.
  void showMessage(const std::string& text) REQUIRES(lock_) override;

 private:
  // What the game timer's thread and the user-interface thread share.
  struct Shared {
    Shared(const QElapsedTimer& clock, xcb_connection_t* connection,
           std::function<void(UiWork::Work)> runLocked);
    desktop::Trace trace;
    Connection x;
    UiWork ui;
    std::optional<Window> mainWindow, rightPaddleWindow, leftPaddleWindow, puckWindow;
    std::optional<PuckFrames> puckFrames;
    std::optional<desktop::MainFormHandlers> handlers;
  };
  enum Which { kMain, kRightPaddle, kLeftPaddle, kPuck };

  // Runs `work` with the lock held, then, with it given up, the UiWork it
  // left. User-interface thread.
  template <typename Work>
  void runLocked(Work&& work) EXCLUDES(lock_);
  // The four windows, the main window first.
  std::array<Window*, 4> windows() REQUIRES(lock_);
  // The puck's next frame, when it is due.
  void scheduleFrame() REQUIRES(lock_);
  // Where the widget paints the puck: it is handed the frame's box.
  void showFrameOnWidget() REQUIRES(lock_);
  // The widget's part of the main window's restore, which the bar timer's
  // handler does: before the handler, outside the lock.
  void restoreMainWidget() EXCLUDES(lock_);
  // The modal box of showMessage. User-interface thread, lock not held.
  void openBox(const std::string& text) EXCLUDES(lock_);

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
  // Another program's window was activated: ours that stay on top and that
  // the window manager stacked below it are raised again.
  void keepAboveActive() REQUIRES(lock_);
  // Handles an X event about our window `which`; whether Qt is spared it.
  bool handle(const Notice& notice, Which which) REQUIRES(lock_);

  desktop::Mutex lock_;
  QElapsedTimer clock_;              // started before the other thread, read-only after
  double scale_ = 1;                 // X pixels per court pixel on the primary screen
  bool unmanagedFollowers_ = false;  // override-redirect; read-only after construction
  xcb_atom_t frameExtentsAtom_ = XCB_ATOM_NONE, stateAtom_ = XCB_ATOM_NONE,
             icccmStateAtom_ = XCB_ATOM_NONE;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_atom_t activeWindowAtom_ = XCB_ATOM_NONE;
  // Client messages of a window manager's own that Qt need not hear of.
  std::array<xcb_atom_t, 2> foreignMessages_{};
  // The widgets and their X windows, for the user-interface thread; the
  // windows' ids never change once taken. Before shared_, which ends first:
  // the X side lets go of the windows while they still exist.
  std::unique_ptr<MainWindow> mainWidget_;
  std::unique_ptr<QWidget> rightPaddleWidget_, leftPaddleWidget_;
  std::unique_ptr<PuckWindow> puckWidget_;
  std::array<xcb_window_t, 4> ids_{};
  // The puck's pictures on the server tell of their first exposure, where
  // the frames start; no other exposure is looked at under the lock.
  bool awaitingPictureExposure_ = false;
  Shared shared_ GUARDED_BY(lock_);
  desktop::Ticker gameTimer_{lock_};
  QTimer barTimer_;
};

}  // namespace x11
