// The program as both display backends run it: the lock and the state it
// guards in common (the trace, the user-interface work, the handlers), the
// clock, the game timer and the bar timer, the buttons' clicks, the end as
// "Close" gives it, the seed, the "About" box's request, the puck's frame
// schedule and the trace's first lines. A backend derives from it and gives
// only what differs: its four windows, the commit of their bounds, the
// desktop's capture, the box's window, its events and its part of a tick.
//
// Threads: the game tick and the puck's frames run on the game timer's
// thread, all else on the user-interface thread. What both touch is
// guarded by `lock_`: `core_` here, and the backend's own shared state.
// Every handler runs with the lock held, one at a time. Widgets are called
// on the user-interface thread alone and never under the lock: what work
// under the lock asks of them (UiWork) runs once the lock is given up.
// Public calls: user-interface thread, lock not held.
#pragma once

#include <QElapsedTimer>
#include <QSize>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/handlers.h"
#include "desktop/mutex.h"
#include "desktop/platform.h"
#include "desktop/ticker.h"
#include "desktop/trace.h"
#include "desktop/ui_work.h"
#include "gif/frame_schedule.h"

namespace desktop {

class Program : public Platform {
 public:
  ~Program() override;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Ends the show as "Close" does: the followers hidden, then the main window.
  void closeAsIfClosePressed() EXCLUDES(lock_);
  // No tick or frame runs once this returns: for an exit() that skips the
  // destructor.
  void stopTicking() EXCLUDES(lock_) { gameTimer_.stop(); }
  // The desktop the show plays on is now `court` large (court pixels), as
  // the backend heard: the court follows from the next tick on, traced
  // "court W H" before the bar moves to its new top centre. A size that
  // cannot take the show, or the court's own, changes nothing.
  void desktopResized(QSize court) EXCLUDES(lock_);
  // The bar's buttons were clicked: for the backend to connect its widgets to.
  void aboutClicked() EXCLUDES(lock_);
  void closeClicked() EXCLUDES(lock_);

  // The Platform's calls that both backends answer alike.
  std::uint64_t timeOfDaySeed() override;
  WindowOps& mainWindow() REQUIRES(lock_) override { return *core_.windows.main; }
  WindowOps& rightPaddleWindow() REQUIRES(lock_) override { return *core_.windows.rightPaddle; }
  WindowOps& leftPaddleWindow() REQUIRES(lock_) override { return *core_.windows.leftPaddle; }
  WindowOps& puckWindow() REQUIRES(lock_) override { return *core_.windows.puck; }
  void stopBarTimer() REQUIRES(lock_) override;
  // The box opens once the handler has ended and the lock is free, so that
  // the ticks go on while it is open.
  void showMessage(const std::string& text) REQUIRES(lock_) override;

 protected:
  // REQUIRES: a QApplication. The clock starts here.
  Program();

  // The backend's four windows.
  struct Windows {
    WindowOps *main = nullptr, *rightPaddle = nullptr, *leftPaddle = nullptr, *puck = nullptr;
  };
  // The handlers, on the backend's four `windows`. REQUIRES: they outlive
  // the handlers' last call.
  void makeHandlers(const Windows& windows, QSize greenPicture, QSize redPicture) REQUIRES(lock_);
  // Runs `work` with the lock held, then, with it given up, the UiWork it
  // left. The one place where work on the user-interface thread takes the
  // lock (construction and destruction aside).
  template <typename Work>
  void runLocked(Work&& work) EXCLUDES(lock_) {
    std::vector<UiWork::Work> after;
    {
      const MutexLock held(lock_);
      work();
      after = core_.ui.take();
    }
    for (const UiWork::Work& w : after) w();
  }
  // The game timer ticks from now on, the first tick 50 ms after `armed`
  // (at once where that has passed). REQUIRES: not started before.
  void startGameTimer(std::chrono::steady_clock::time_point armed) REQUIRES(lock_);
  // The puck's next frame, when the backend says it is due.
  void scheduleFrame() REQUIRES(lock_);
  // desktopResized(), for a backend that hears of the change with the lock
  // held (while the compositor's events are dispatched).
  void followDesktopSize(QSize court) REQUIRES(lock_);
  // The trace's lines once the windows are shown: the backend, its `notes`,
  // the scale, the court, "shown".
  void traceShown(std::string_view backend, const std::vector<std::string>& notes, double scale)
      REQUIRES(lock_);

  // What a backend gives. Around each tick's TimerSpelTimer: beforeTick(),
  // then afterTick(), which returns the requests the tick sent to the
  // display server (0 where it counts none).
  virtual void beforeTick() REQUIRES(lock_) {}
  virtual int afterTick() REQUIRES(lock_) = 0;
  // The puck's next frame: when it is due on `clock_` (nullopt for never),
  // and its turn, which shows it.
  virtual std::optional<gif::Millis> nextFrameDue() REQUIRES(lock_) = 0;
  virtual void showNextFrame() REQUIRES(lock_) = 0;
  // The bar timer's turn: barComing() before Timer1Timer and without the
  // lock, barLocked() just before Timer1Timer, barCame() after it, again
  // without the lock.
  virtual void barComing() EXCLUDES(lock_) {}
  virtual void barLocked() REQUIRES(lock_) {}
  virtual void barCame() EXCLUDES(lock_) {}
  // The modal "About" box with `text`, open until the user closes it; the
  // timers go on meanwhile. boxClosed() follows, with the lock held.
  virtual void openBox(const std::string& text) EXCLUDES(lock_) = 0;
  virtual void boxClosed() REQUIRES(lock_) {}

  // What the game timer's thread and the user-interface thread share, of
  // the program's own.
  struct Core {
    explicit Core(const QElapsedTimer& clock, Program& program);
    Trace trace;
    UiWork ui;
    Windows windows;
    std::optional<MainFormHandlers> handlers;
  };

  Mutex lock_;
  QElapsedTimer clock_;  // started before the other thread, read-only after
  Core core_ GUARDED_BY(lock_);
  Ticker gameTimer_{lock_};
  QTimer barTimer_;
};

}  // namespace desktop
