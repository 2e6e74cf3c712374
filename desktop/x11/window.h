// One of the program's four top-level windows as the handlers' WindowOps:
// outer bounds kept here, sent to the X server at commit() as one
// ConfigureWindow, with the fixed-size hints that keep the window manager
// from resizing it. Also the window's first map (sticky, off the task bar)
// and its server-side background. Every call holds the program's lock; the
// timers the window sets itself take it. commit() may come from the game
// timer's thread, everything else from the user-interface thread.
#pragma once

#include <QColor>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <mutex>
#include <optional>
#include <vector>

#include "desktop/platform.h"
#include "desktop/trace.h"
#include "show/descriptions.h"
#include "x11/connection.h"

namespace x11 {

// Keeps a window open when the window manager asks to close it (its menu,
// its close button, a keyboard shortcut): only close() lets it go.
class CloseGuard final : public QObject {
 public:
  bool open = true;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class Window final : public desktop::WindowOps {
 public:
  // What the four windows share. `origin` is the primary screen's top-left
  // in X pixels: court coordinates are its own. `scale` is the screen's X
  // pixels per court pixel: every bound goes to the X server multiplied by
  // it, rounded to the nearest pixel (halves away from zero). `lock` is the
  // program's lock.
  struct Context {
    Connection& x;
    QPoint origin;
    double scale;
    desktop::Trace& trace;
    std::mutex& lock;
  };
  // `traceName` names the window in the trace's close lines. REQUIRES: the
  // widget and the context's references outlive this; scale > 0.
  Window(const char* traceName, QWidget& widget, const Context& context);

  desktop::Outer outer() const override { return wanted_; }
  void setOuter(const desktop::Outer& bounds, desktop::Bound changed) override;
  void restore() override;
  void close() override;

  // Sends what setOuter changed since the last commit as one ConfigureWindow:
  // the handlers set Left and Top one after the other, and nothing runs in
  // between that could see the window half moved. REQUIRES: a flush of the
  // connection after it; on the game timer's thread, a window not restored
  // (a restored one sets timers).
  void commit();

  // Shows the window at its description place and client size, sticky and,
  // when asked, off the task bar and the pager.
  void show(const show::Description& d, bool skipTaskbar);
  // Makes the window one that takes no keyboard input at all (ICCCM's "no
  // input" model). REQUIRES: before show().
  void refuseFocus();
  // Makes the window one that nothing the user does to it lasts: closed
  // by the window manager, it stays; minimized, it is shown again at the
  // next commit. Only close() ends it.
  void stayAround();
  // Makes the window one whose moves cost the program nothing between
  // ticks: once its size has settled, the X server no longer tells the
  // program of its structure (the window manager's notice of every move
  // among them), until the next change of size. Qt then believes the
  // window mapped throughout, which it is but while minimized, when it is
  // shown again at once. REQUIRES: before show().
  void keepQuiet();
  // For a window the X server draws itself (a background colour or
  // picture): exposures no longer reach the program. REQUIRES: keepQuiet().
  void leaveExposuresToServer();
  // A ConfigureNotify came in, telling the window's client size in X pixels.
  void configured(QSize size);
  // A MapNotify or UnmapNotify came in, which Qt hears too: Qt paints a
  // window only while it believes it mapped, so the window stays loud
  // until Qt has seen it mapped.
  void mapChanged(bool mapped);
  // The main window is shown maximized and keeps a resizable frame until
  // restored.
  void showMaximized();
  // For a window of one plain colour: the X server fills exposed parts with
  // it, so that Qt need not repaint them.
  void setServerBackground(QColor colour);
  // The window manager framed the window anew (`reframed`: it was
  // reparented) or changed the frame's extents: the outer size is sent
  // again, and for a follower the place too.
  void frameChanged(bool reframed);
  // The window manager says where it put the client area on the root
  // window (ICCCM's synthetic ConfigureNotify). Where the frame had to be
  // found in the window tree (no _NET_FRAME_EXTENTS), the window manager
  // may not put the frame's outer corner where it is asked, as ICCCM's
  // north-west gravity has it, but the client area (i3) or the frame's
  // inside corner (twm); this finds out which and asks with that shift from
  // then on.
  void placedBy(int clientX, int clientY);
  // The window's _NET_WM_STATE changed. A window marked as demanding
  // attention asks to lose the mark. Once restored, a window the window
  // manager (still or again) keeps maximized is asked once more to leave
  // that state, and when it has, its bounds are sent again: a window
  // manager may ignore bounds while a window is maximized.
  void stateChanged();
  // The client area is kept at least this high (court pixels), whatever the
  // frame: the outer height grows where the frame leaves too little.
  void setMinimumClientHeight(int height) { minimumClientHeight_ = height; }
  // True if a ConfigureNotify of this size leaves the size as it was.
  bool isMoveOnly(int width, int height);
  // The X window, created on first use. The widgets' native windows are
  // never made anew (no flags or parents change once shown), so it is
  // asked of Qt once.
  xcb_window_t window() const;

 private:
  // Sets the window states the window manager reads at the first map.
  void prepareFirstMap(bool skipTaskbar);
  // Asks the window manager to drop one or two states (XCB_ATOM_NONE for
  // no second one); askToLeaveMaximized drops both maximized states.
  void askToRemoveStates(xcb_atom_t first, xcb_atom_t second);
  void askToLeaveMaximized();
  // The window's _NET_WM_STATE now (a round trip), and whether it holds a
  // maximized state.
  std::vector<xcb_atom_t> states();
  bool isMaximized(const std::vector<xcb_atom_t>& current);
  // The client size in X pixels that gives the wanted outer size.
  QSize clientSize() const;
  // Hears of the window's structure again (true) or no longer.
  void listenToStructure(bool on);
  // Sets Qt's event mask, less what the window no longer hears of.
  void sendEventMask();
  // Stops hearing of it where nothing waits for it any more.
  void quietenIfSettled();
  // From court pixels to X pixels, and back.
  int toX(int courtPixels) const;
  int toCourt(int xPixels) const;
  // Compares where the frame's outer corner is with where it was asked to go.
  void learnShift(QPoint outerCorner);
  // The bar a while after its first placement: where the window manager
  // has not put it where asked, it learns the shift or asks again.
  void checkPlace();

  const char* traceName_;
  QWidget& widget_;
  Connection& x_;
  QPoint origin_;
  double scale_;
  desktop::Trace& trace_;
  std::mutex& lock_;
  desktop::Outer wanted_;
  bool fixedSize_ = true;
  bool restored_ = false, wasMaximized_ = false;
  bool staysAround_ = false, minimized_ = false, closed_ = false;
  CloseGuard closeGuard_;
  int minimumClientHeight_ = 1;
  Frame frame_;
  // Added to every place asked; `sent_` is the last place asked, shift
  // included. While `learning_`, placedBy() compares the two.
  QPoint shift_, sent_;
  bool learning_ = false, placeChecked_ = false;
  // keepQuiet(): Qt's event mask, and whether structure events are in it now.
  bool quiet_ = false, listening_ = true, mapSeen_ = false;
  std::optional<QSize> awaitedSize_;  // asked for, not yet seen
  std::uint32_t qtEventMask_ = 0;
  int observationsLeft_ = 0;
  bool placed_ = false, sized_ = false;
  bool positionDirty_ = false, sizeDirty_ = false;
  QSize knownSize_;
  mutable xcb_window_t window_ = XCB_WINDOW_NONE;
};

}  // namespace x11
