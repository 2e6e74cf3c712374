// One of the program's four top-level windows as the handlers' WindowOps:
// outer bounds kept here, sent to the X server at commit() as one
// ConfigureWindow, with the fixed-size hints that keep the window manager
// from resizing it; the window-manager states it negotiates; where the
// window manager puts its frame; and how loud its structure events are.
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
#include "x11/decisions.h"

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

// The window's structure events, quietened once its size has settled: the
// X server then no longer tells the program of its moves (the window
// manager's notice of every move among them), until the next change of
// size. Qt then believes the window mapped throughout, which it is but
// while minimized, when it is shown again at once.
class StructureEvents {
 public:
  // Qt's event mask for the window, as it is before the first map.
  void follow(Connection& x, xcb_window_t window);
  bool following() const { return quiet_; }
  // Exposures no longer reach the program.
  void dropExposures(Connection& x, xcb_window_t window);
  // The window is to be resized to `size` (X pixels): loud until the
  // server's answer has come.
  void expectSize(Connection& x, xcb_window_t window, QSize size);
  // A ConfigureNotify of `size` came in; whether it was the one awaited.
  bool configured(QSize size) {
    if (awaitedSize_ != size) return false;
    awaitedSize_.reset();
    return true;
  }
  void mapChanged(bool mapped) { mapSeen_ = mapped; }
  // Quiet from now on where the window is mapped in Qt's eyes, its size
  // confirmed and `settled` holds (sized, its place not being learnt).
  void quietenIf(Connection& x, xcb_window_t window, bool settled);
  // True if a ConfigureNotify of this size leaves the size as it was.
  bool sizeUnchanged(QSize size);

 private:
  void listen(Connection& x, xcb_window_t window, bool on);
  // Sets Qt's event mask, less what the window no longer hears of.
  void sendMask(Connection& x, xcb_window_t window) const;

  bool quiet_ = false, listening_ = true, mapSeen_ = false;
  std::optional<QSize> awaitedSize_;  // asked for, not yet seen
  std::uint32_t qtEventMask_ = 0;
  QSize knownSize_;
};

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
  };
  // `traceName` names the window in the trace's close lines; `window` is the
  // widget's X window, taken once on the user-interface thread. REQUIRES:
  // the widget and the context's references outlive this; scale > 0.
  Window(const char* traceName, QWidget& widget, xcb_window_t window, const Context& context);

  desktop::Outer outer() const override { return wanted_; }
  void setOuter(const desktop::Outer& bounds, desktop::Bound changed) override;
  // From maximized to a normal window. REQUIRES: the widget was shown
  // normal, raised and activated just before, on the user-interface thread
  // (Program::restoreMainWidget), so that the window manager hears Qt's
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
  // The main window is shown maximized and keeps a resizable frame until
  // restored.
  void showMaximized();
  // Makes the window one that takes no keyboard input at all (ICCCM's "no
  // input" model). REQUIRES: before show().
  void refuseFocus();
  // Makes the window one that nothing the user does to it lasts: closed
  // by the window manager, it stays; minimized, it is shown again at the
  // next commit. Only close() ends it. REQUIRES: before show().
  void stayAround();
  // Makes the window one whose moves cost the program nothing between
  // ticks (StructureEvents). REQUIRES: before show().
  void keepQuiet();
  // For a window the X server draws itself (a background colour or
  // picture): exposures no longer reach the program. REQUIRES: keepQuiet().
  void leaveExposuresToServer();
  // For a window of one plain colour: the X server fills exposed parts with
  // it, so that Qt need not repaint them.
  void setServerBackground(QColor colour);

  // The window's news, from the event filter.
  // A ConfigureNotify: where the window manager says it put the client area
  // (`fromWindowManager`), and the client size. Whether Qt may be spared it.
  bool configured(const Notice& notice);
  // A MapNotify or UnmapNotify, which Qt hears too: Qt paints a window
  // only while it believes it mapped, so the window stays loud until Qt
  // has seen it mapped.
  void mapChanged(bool mapped);
  // The window manager framed the window anew (`reframed`: it was
  // reparented) or changed the frame's extents: the outer size is sent
  // again, and for a follower the place too.
  void frameChanged(bool reframed);
  // The window's _NET_WM_STATE changed. A window marked as demanding
  // attention asks to lose the mark. Once restored, a window the window
  // manager (still or again) keeps maximized is asked again to leave that
  // state, up to five times, and when it has, its bounds are sent again: a
  // window manager may ignore bounds while a window is maximized.
  void stateChanged();

  // The client area is kept at least this high (court pixels), whatever the
  // frame: the outer height grows where the frame leaves too little.
  void setMinimumClientHeight(int height) { minimumClientHeight_ = height; }
  xcb_window_t window() const { return window_; }

 private:
  // Sets the window states the window manager reads at the first map.
  void prepareFirstMap(bool skipTaskbar);
  // Asks again for the states set for the first map that the window
  // manager supports and has dropped.
  void askForMissingStates();
  // Asks the window manager to drop one or two states (XCB_ATOM_NONE for
  // no second one); askToLeaveMaximized drops both maximized states.
  void askToRemoveStates(xcb_atom_t first, xcb_atom_t second);
  void askToLeaveMaximized();
  // The window's _NET_WM_STATE now (a round trip), and whether it holds a
  // maximized state.
  StateNews states();
  void quietenIfSettled();
  // The outer size wanted, in X pixels.
  QSize wantedXSize() const {
    return {toXPixels(wanted_.width, scale_), toXPixels(wanted_.height, scale_)};
  }
  // frameChanged(), which looks again while the frame is still being built.
  // Whether the frame's sides changed.
  bool lookAtFrame(bool reframed);
  // A frame read from the window tree (new or changed), looked at again
  // 100 ms later: one caught while the window manager was still laying it
  // out (i3 once: a title bar 8 high around a paddle, which settled at 18,
  // and the paddle 10 pixels off from then on) is taken anew, with its
  // shift learnt anew. Until two looks agree, for up to a second after it
  // was framed.
  void settleFrame();
  // Where the frame had to be found in the window tree (no
  // _NET_FRAME_EXTENTS), the window manager may not put the frame's outer
  // corner where it is asked, as ICCCM's north-west gravity has it, but
  // the client area (i3) or the frame's inside corner (twm): each look at
  // where it landed tells (ShiftLearner), and the place is asked again
  // with the shift learnt.
  void learnShift(QPoint outerCorner);
  void traceShift();  // a `shift` line with the shift now
  // The bar a while after its first placement: where the window manager
  // has not put it where asked, it learns the shift or asks again; at the
  // `last` look, where it is still maximized or astray, it is withdrawn and
  // mapped again (remanage), once.
  void checkPlace(bool last);
  // A follower's look at where its frame landed, every 150 ms while the
  // shift is being learnt, and every 500 ms while it is watched after.
  void lookAtPlace();
  // The window withdrawn, and mapped again as a new window once the window
  // manager has let it go (mapAgain), with the states asked for its first
  // map and its bounds.
  void remanage();
  void mapAgain();

  const char* traceName_;
  QWidget& widget_;  // only ever called in work handed to UiWork
  const xcb_window_t window_;
  Connection& x_;
  QPoint origin_;
  double scale_;
  desktop::Trace& trace_;
  UiWork& ui_;
  CloseGuard closeGuard_;  // user-interface thread only
  desktop::Outer wanted_;
  bool fixedSize_ = true;
  bool restored_ = false, wasMaximized_ = false;
  int leaveAsksLeft_ = 0;  // asks to leave maximized after the restore
  bool staysAround_ = false, minimized_ = false, closed_ = false;
  int minimumClientHeight_ = 1;
  std::vector<xcb_atom_t> wantedStates_;
  bool mapSeen_ = false;  // mapped at least once
  int border_ = 0;        // the window's own X border, as last configured
  Frame frame_;
  // Its shift is added to every place asked; `sent_` is the last place
  // asked, shift included.
  ShiftLearner shift_;
  QPoint sent_;
  int buildingLooksLeft_ = 0;  // looks again at a frame still being built
  int settleLooksLeft_ = 0;    // settleFrame's looks left
  bool settling_ = false;      // one is due
  bool placeChecked_ = false, remanaged_ = false, withdrawing_ = false;
  bool lookingAtPlace_ = false;
  int mapsInVain_ = 0;  // maps that left a minimized window iconic
  StructureEvents structure_;
  bool placed_ = false, sized_ = false;
  bool positionDirty_ = false, sizeDirty_ = false;
};

}  // namespace x11
