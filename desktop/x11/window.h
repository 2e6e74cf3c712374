// One of the program's four top-level windows as the handlers' WindowOps:
// outer bounds kept here, sent to the X server at commit() as one
// ConfigureWindow, with the fixed-size hints that keep the window manager
// from resizing it. It carries out what its parts decide: the
// window-manager states (WindowStates), where the window manager puts its
// frame (FrameWatch), how loud its structure events are (StructureEvents).
// All of it is state the game timer's thread shares: every call comes with
// the program's lock held, from either thread. It never calls its widget:
// what the widget must do is handed to UiWork, which runs it on the
// user-interface thread once the lock is given up.
#pragma once

#include <QColor>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/platform.h"
#include "desktop/trace.h"
#include "desktop/ui_work.h"
#include "show/descriptions.h"
#include "x11/connection.h"
#include "x11/events.h"
#include "x11/frame_watch.h"
#include "x11/frames.h"
#include "x11/structure_events.h"
#include "x11/window_states.h"

namespace x11 {

// Keeps a window open when the window manager asks to close it (its menu,
// its close button, a keyboard shortcut): only Window::close() lets it go.
// User-interface thread only.
class CloseGuard final : public QObject {
 public:
  bool open = true;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

using desktop::UiWork;

class Window final : public desktop::WindowOps {
 public:
  // What the four windows share. `origin` is the primary screen's top-left
  // in X pixels: court coordinates are its own. `scale` is the screen's X
  // pixels per court pixel: every bound goes to the X server multiplied by
  // it, rounded to the nearest pixel (halves away from zero).
  struct Context {
    Connection& x;
    QPoint origin;
    double scale;
    desktop::Trace& trace;
    UiWork& ui;
    // The corner the window manager puts where asked, as the last follower
    // to learn or change its shift found it: shared by the followers, none
    // for the bar. Guarded as the windows are.
    std::optional<PlacedCorner>* followersCorner = nullptr;
  };
  // `traceName` names the window in the trace's close lines; `window` is the
  // widget's X window, taken once on the user-interface thread. REQUIRES:
  // the widget and the context's references outlive this; scale > 0.
  Window(const char* traceName, QWidget& widget, xcb_window_t window, const Context& context);

  desktop::Outer outer() const override { return wanted_; }
  void setOuter(const desktop::Outer& bounds, desktop::Bound changed) override;
  // From maximized to a normal window. REQUIRES: the widget was shown
  // normal, raised and activated just before, on the user-interface thread
  // (X11Program::barComing), so that the window manager hears Qt's
  // requests first, as where the widget is called in place.
  void restore() override;
  void close() override;

  // Sends what setOuter changed since the last commit as one ConfigureWindow:
  // the handlers set Left and Top one after the other, and nothing runs in
  // between that could see the window half moved. REQUIRES: a flush of the
  // connection after it.
  void commit();

  // Shows the window at its description place and client size, sticky and,
  // when asked, off the task bar and the pager.
  void show(const show::Description& d, bool skipTaskbar);
  // Puts `widget` where show() puts the widget of a window described by
  // `d`, from `origin`. Done to a widget before its native window is made,
  // the window is made there, and show() moves and sizes nothing: the X
  // server sends no ConfigureNotify, at which Qt would ask where the
  // window's frame is (three round trips).
  static void placeForShow(QWidget& widget, const show::Description& d, QPoint origin);
  // The main window is shown maximized and keeps a resizable frame until
  // restored.
  void showMaximized();
  // Makes the window one that takes no keyboard input at all (ICCCM's "no
  // input" model). REQUIRES: before show().
  void refuseFocus();
  // Makes the window one that nothing the user does to it lasts: closed
  // by the window manager, it stays; minimized, it is shown again at the
  // next commit. Only close() ends it. REQUIRES: before show().
  void refuseCloseAndMinimize();
  // The window manager asked the window to close (WM_DELETE_WINDOW, which
  // Qt answers): traced as "asked-to-close NAME".
  void closeAsked() { trace_.line(std::string("asked-to-close ") + traceName_); }
  // A follower the window manager keeps hidden whatever is mapped, once
  // the tries to show it again are over, is made anew by `renew`, handed
  // to the user-interface thread: a window of a new id, which the manager
  // takes for a new one (cwm shows no window it listed as minimized, not
  // even withdrawn and mapped anew). Without it, it is left minimized.
  void renewWith(std::function<void()> renew) { renew_ = std::move(renew); }
  // The window, made anew, is this one no more: nothing it had set going
  // acts from now on, and its widget's close is no longer refused.
  void retire();
  bool closed() const { return closed_; }
  QPoint origin() const { return origin_; }
  // Makes the window one whose moves cost the program nothing between
  // ticks (StructureEvents). REQUIRES: before show().
  void muteMovesOnceSettled();
  // For a window the X server draws itself (a background colour or
  // picture): exposures no longer reach the program. REQUIRES: muteMovesOnceSettled().
  void leaveExposuresToServer();
  // For a window of one plain colour: the X server fills exposed parts with
  // it, so that Qt need not repaint them.
  void setServerBackground(QColor colour);

  // The window's news, from the event filter.
  // A ConfigureNotify: where the window manager says it put the client area
  // (`fromWindowManager`), and the client size. Whether Qt may be spared it.
  bool configureKeptSize(const WindowEvent& notice);
  // A MapNotify or UnmapNotify, which Qt hears too: Qt paints a window
  // only while it believes it mapped, so the window stays loud until Qt
  // has seen it mapped.
  void mapChanged(bool mapped);
  // The window manager framed the window anew (`reframed`: it was
  // reparented) or changed the frame's extents: the outer size is sent
  // again, and for a follower the place too.
  void frameChanged(bool reframed);
  // The window's _NET_WM_STATE or WM_STATE changed: stateChanged() runs
  // once the events come so far have been handled, once for all the news
  // that comes before it runs (it reads the states then).
  void stateNews();
  // The window's _NET_WM_STATE changed (or it was first mapped: the states
  // set for its first map that the window manager dropped are asked for
  // again). A window marked as demanding attention asks to lose the mark.
  // Once restored, a window the window manager (still or again) keeps
  // maximized is asked again to leave that state, up to five times, and
  // when it has, its bounds are sent again: a window manager may ignore
  // bounds while a window is maximized.
  void stateChanged();

  // The client area is kept at least this high (court pixels), whatever the
  // frame: the outer height grows where the frame leaves too little.
  void setMinimumClientHeight(int height) { minimumClientHeight_ = height; }
  // The primary screen's top-left (X pixels) is now `origin`: the window is
  // placed from it at the next commit.
  void setOrigin(QPoint origin) {
    if (origin == origin_) return;
    origin_ = origin;
    unsent_.place = true;
  }
  xcb_window_t window() const { return window_; }

 private:
  void quietenIfSettled();
  // The outer size wanted, in X pixels.
  QSize wantedXSize() const {
    return {toXPixels(wanted_.width, scale_), toXPixels(wanted_.height, scale_)};
  }
  FrameWatch::WindowProgress progress() const {
    FrameWatch::WindowProgress p = progress_;
    p.outer = wantedXSize();
    return p;
  }
  // Carries out what the frame watch decided, and then the rechecks it asks
  // for when they are due.
  void applyFrameActions(const FrameWatch::Actions& actions);
  void recheck(FrameWatch::Recheck kind);
  void traceShift();  // a `shift` line with the shift now
  // The window withdrawn, and mapped again as a new window once the window
  // manager has let it go (mapAgain), with the states asked for its first
  // map and its bounds.
  void remanage();
  void mapAgain();
  // A minimized window shown again (on the user-interface thread).
  void showAgain();
  // A second after a map meant to show the window again: one still iconic
  // is shown again at the next commit, and its states count from then on.
  void lookForIconicLater();

  const char* traceName_;
  QWidget& widget_;  // only ever called in work handed to UiWork
  const xcb_window_t window_;
  Connection& x_;
  QPoint origin_;
  double scale_;
  desktop::Trace& trace_;
  UiWork& ui_;
  std::optional<PlacedCorner>* followersCorner_;
  CloseGuard closeGuard_;  // user-interface thread only
  WindowStates states_;
  FrameWatch frame_;
  StructureEvents structure_;
  desktop::Outer wanted_;
  int minimumClientHeight_ = 1;
  int border_ = 0;  // the window's own X border, as last configured

  // The window's state, grouped by what it is about. Invariants:
  // - progress_'s flags, once set, stay set; progress_.restored only for
  //   the main window, from restore() on, and leaving_ means nothing before.
  // - fixedSize_ is false only from showMaximized() to restore().
  // - commit() leaves unsent_ clear.
  // - closed_, once set, stays set: from then on nothing maps, withdraws
  //   or shows the window again, and only a Frame recheck runs (none once
  //   retired_).
  // - withdrawing_ from remanage() to mapAgain(), which it is waiting for
  //   (the manager letting the window go, or a second); meanwhile the
  //   window is shown again for no minimize. mappedAnew_ implies
  //   !withdrawing_.
  // - away_.toShowAgain and mappedAnew_ only where away_.refused: only a
  //   window that refuses minimizes is shown again.
  // - away_.traced is what the trace's last minimized/unminimized line of
  //   the window said. away_.unanswered is 0 once the window is seen shown,
  //   and stays at kShowTries, with nothing tried, until then.
  FrameWatch::WindowProgress progress_;
  bool fixedSize_ = true;
  // The bounds set since the last commit.
  struct Unsent {
    bool place = false, size = false;
  } unsent_;
  // The main window's way out of maximized after restore(): whether the
  // last state seen was maximized, and the asks to leave it left.
  struct LeavingMaximized {
    bool wasMaximized = false;
    int asksLeft = 0;
  } leaving_;
  // Minimizes, as a window that refuses them answers them.
  struct Away {
    bool refused = false;      // refuseCloseAndMinimize()
    bool toShowAgain = false;  // minimized: shown again at the next commit
    bool traced = false;       // the last line said `minimized`
    // Tries in a row to show it again that left it iconic a second later;
    // at kShowTries it is left minimized until the window manager shows it.
    int unanswered = 0;
  } away_;
  static constexpr int kShowTries = 3;
  bool closed_ = false;
  bool retired_ = false;  // implies closed_: a window made anew took its place
  std::function<void()> renew_;
  bool withdrawing_ = false;
  bool mappedAnew_ = false;    // mapped again, and not yet seen shown by the window manager
  bool mapSeen_ = false;       // mapped at least once, in Qt's eyes
  bool stateLookDue_ = false;  // stateNews() has a stateChanged() to come
  bool missingToAsk_ = false;  // at that look, the states dropped asked for again
};

}  // namespace x11
