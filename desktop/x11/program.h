// The Qt (X11/xcb) program: the Platform the handlers run against. It owns
// the four windows and their X11 bounds, the game and bar timers, the trace,
// and the filter that keeps the X server's notices about pure moves from
// costing Qt work. The game tick runs on the game timer's thread, all else
// on the user-interface thread; every handler runs with the program's lock
// held, one at a time. Public calls: user-interface thread, lock not held.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <mutex>

#include "desktop/handlers.h"
#include "desktop/platform.h"
#include "desktop/ticker.h"
#include "desktop/trace.h"
#include "gif/decode.h"
#include "x11/connection.h"
#include "x11/pictures.h"
#include "x11/puck_window.h"
#include "x11/widgets.h"
#include "x11/window.h"

namespace x11 {

class Program final : public desktop::Platform, private QAbstractNativeEventFilter {
 public:
  // REQUIRES: a QApplication on the xcb platform. `dancer` outlives this.
  Program(const gif::GifAnimation& dancer, QSize greenPicture, QSize redPicture);
  ~Program() override;

  // Start-up: the timers armed, FormCreate, the main window shown maximized,
  // then the red, the white and the puck window.
  void start();
  // Ends the show as "Close" does: the followers hidden, then the main window.
  void closeAsIfClosePressed();
  // No tick or frame runs once this returns: for an exit() that skips the
  // destructor.
  void stopTicking() { gameTimer_.stop(); }

  desktop::DesktopCapture captureDesktop() override;
  std::uint64_t timeOfDaySeed() override;
  desktop::WindowOps& mainWindow() override { return *mainWindow_; }
  desktop::WindowOps& rightPaddleWindow() override { return *rightPaddleWindow_; }
  desktop::WindowOps& leftPaddleWindow() override { return *leftPaddleWindow_; }
  desktop::WindowOps& puckWindow() override { return *puckWindow_; }
  void commitBounds() override;
  void stopBarTimer() override { barTimer_.stop(); }
  // Gives the lock up while the box is open, so that the ticks go on.
  // REQUIRES: the lock is held.
  void showMessage(const std::string& text) override;

 private:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
  // Runs `then` with the lock held once Qt has handled the events in hand.
  void later(std::function<void()> then);
  // The four windows, the main window first.
  std::array<Window*, 4> windows() const {
    return {mainWindow_.get(), rightPaddleWindow_.get(), leftPaddleWindow_.get(),
            puckWindow_.get()};
  }

  // Guards everything below against the game timer's thread.
  std::mutex lock_;
  QElapsedTimer clock_;
  desktop::Trace trace_;
  double scale_ = 1;  // X pixels per court pixel on the primary screen
  Connection x11_;
  std::unique_ptr<MainWindow> mainWidget_;
  std::unique_ptr<QWidget> rightPaddleWidget_, leftPaddleWidget_;
  std::unique_ptr<PuckWindow> puckWidget_;
  std::unique_ptr<Window> mainWindow_, rightPaddleWindow_, leftPaddleWindow_, puckWindow_;
  std::unique_ptr<WindowPictures> puckPictures_;  // where the server can hold them
  std::unique_ptr<desktop::MainFormHandlers> handlers_;
  desktop::Ticker gameTimer_{lock_};
  QTimer barTimer_;
  xcb_atom_t frameExtentsAtom_ = XCB_ATOM_NONE, stateAtom_ = XCB_ATOM_NONE;
};

}  // namespace x11
