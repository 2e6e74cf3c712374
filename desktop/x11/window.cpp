#include "x11/window.h"

#include <QTimer>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "x11/hints.h"

namespace x11 {

bool CloseGuard::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::Close || !open) return false;
  event->ignore();
  return true;
}

Window::Window(const char* traceName, QWidget& widget, xcb_window_t window, const Context& context)
    : traceName_(traceName),
      widget_(widget),
      window_(window),
      x_(context.x),
      origin_(context.origin),
      scale_(context.scale),
      trace_(context.trace),
      ui_(context.ui),
      followersCorner_(context.followersCorner),
      states_(context.x, window) {}

void Window::refuseFocus() {
  // A window manager that keeps the focus from a focusable window marks it
  // as demanding attention; a "no input" window is never focused and never
  // denied.
  const xcb_atom_t protocols = x_.atom("WM_PROTOCOLS");
  const std::vector<xcb_atom_t> kept =
      withoutTakeFocus(x_.atomsOf(window_, protocols), x_.atom("WM_TAKE_FOCUS"));
  x_.changeProperty(window_, protocols, XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(kept.size()),
                    kept.data());
}

void Window::muteMovesOnceSettled() {
  structure_.follow(x_, window_);
}

void Window::leaveExposuresToServer() {
  structure_.dropExposures(x_, window_);
}

void Window::quietenIfSettled() {
  // Sized, its size confirmed, and its place not being learnt.
  structure_.quietenIf(x_, window_, progress_.sized && !unsent_.size && !frame_.learning());
}

void Window::mapChanged(bool mapped) {
  if (retired_) return;
  structure_.mapChanged(mapped);
  quietenIfSettled();
  if (mapped && !mapSeen_) {
    // Once the window manager has managed the window, after Qt has seen
    // the map too: at the look at its states, which the window manager
    // and Qt have set news of by then as well.
    mapSeen_ = true;
    missingToAsk_ = true;
    stateNews();
  }
}

bool Window::configureKeptSize(const WindowEvent& notice) {
  if (retired_) return false;
  if (notice.border != border_) {
    // A window manager that does not reparent may give the window an X
    // border of its own (bspwm, xmonad): the outer size counts it.
    border_ = notice.border;
    ui_.lockedAfter(0, &widget_, [this] { frameChanged(false); });
  }
  if (notice.fromWindowManager) {
    // In root coordinates: the corner of the window's X border, inside
    // which lies the client area (cwm told its window's own, one pixel
    // out, and the shift learnt from it was wrong by that pixel).
    const Frame& frame = frame_.frame();
    const QPoint client = notice.place + QPoint(notice.border, notice.border);
    applyFrameActions(frame_.toldPlace(client - QPoint(frame.left, frame.top), progress()));
  }
  if (structure_.awaitedSizeCame(notice.size)) quietenIfSettled();
  return structure_.sizeUnchanged(notice.size);
}

void Window::refuseCloseAndMinimize() {
  away_.refused = true;
  ui_.add([this] { widget_.installEventFilter(&closeGuard_); });
}

void Window::show(const show::Description& d, bool skipTaskbar) {
  // The frame is not known before the window manager has made it: until the
  // first tick sets them, the client size stands for the outer one.
  wanted_ = {d.left, d.top, d.clientWidth, d.clientHeight};
  states_.prepareFirstMap(skipTaskbar);
  ui_.add([this, d] {
    placeForShow(widget_, d, origin_);
    widget_.show();
  });
}

void Window::placeForShow(QWidget& widget, const show::Description& d, QPoint origin) {
  widget.move(QPoint(d.left, d.top) + origin);
  // Fixed already in the size hints Qt sets before the map: some window
  // managers decide at the map whether a window floats (xmonad).
  widget.setFixedSize(d.clientWidth, d.clientHeight);
}

void Window::setServerBackground(QColor colour) {
  // A TrueColor pixel, as on every display Qt's xcb platform supports.
  x_.setBackgroundPixel(window_, colour.rgb() & 0xffffffu);
}

void Window::showMaximized() {
  fixedSize_ = false;
  states_.prepareFirstMap(false);
  ui_.add([this] { widget_.showMaximized(); });
}

void Window::setOuter(const desktop::Outer& bounds, desktop::Bound changed) {
  wanted_ = bounds;
  if (changed == desktop::Bound::Left || changed == desktop::Bound::Top) {
    unsent_.place = true;
  } else {
    unsent_.size = true;
  }
}

void Window::commit() {
  if (retired_) return;
  if (away_.toShowAgain && !closed_) {
    away_.toShowAgain = false;
    // Where the X server is asked questions: not on the game thread.
    ui_.lockedAfter(0, &widget_, [this] { showAgain(); });
  }
  if (!unsent_.place && !unsent_.size) return;
  std::uint16_t mask = 0;
  std::uint32_t values[4];
  int n = 0;
  if (unsent_.place) {
    // With north-west gravity the window manager puts the frame's outer
    // top-left corner where we ask; without a window manager there is no frame.
    mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
    const QPoint sent = QPoint(toXPixels(wanted_.left, scale_), toXPixels(wanted_.top, scale_)) +
                        origin_ + frame_.shift();
    values[n++] = static_cast<std::uint32_t>(sent.x());
    values[n++] = static_cast<std::uint32_t>(sent.y());
    progress_.placed = true;
    applyFrameActions(frame_.placeAsked(sent, progress()));
  }
  if (unsent_.size) {
    const QSize client =
        clientSizeFor(QSize(wanted_.width, wanted_.height),
                      frame_.oversized() ? Frame{} : frame_.frame(), minimumClientHeight_, scale_);
    structure_.expectSize(x_, window_, client);
    if (fixedSize_) {
      const auto hints = fixedSizeHints(client);
      x_.changeProperty(window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    }
    mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    values[n++] = static_cast<std::uint32_t>(client.width());
    values[n++] = static_cast<std::uint32_t>(client.height());
    progress_.sized = true;
  }
  x_.configure(window_, mask, values);
  unsent_.place = unsent_.size = false;
}

void Window::showAgain() {
  if (closed_ || withdrawing_) return;
  // Already shown again: a window manager may mark a window minimized by
  // two state changes, and the second can mark it once more after the
  // first has been answered by a map, which herbstluftwm carried out
  // within 17 ms. Nothing to do, where a window kept mapped would be
  // withdrawn and mapped again for nothing.
  if (const WindowStates::Now now = states_.now();
      !now.net.hidden && now.icccm == IcccmState::Normal)
    return;
  if (x_.mapped(window_) || away_.unanswered > 0) {
    // Kept mapped inside its hidden frame (muffin, enlightenment): the X
    // server tells no window manager of a map of a mapped window. Or
    // mapped in vain before. Withdrawn and mapped again, as a new window.
    remanage();
    return;
  }
  // Mapping an iconic window asks the window manager to show it again.
  x_.map(window_);
  x_.flush();
  lookForIconicLater();
}

void Window::lookForIconicLater() {
  // After any animation (wmaker), and after a window manager behind on a
  // busy machine has managed a window mapped anew (enlightenment).
  ui_.lockedAfter(1000, &widget_, [this] {
    mappedAnew_ = false;
    // Still iconic, or never managed after a map anew (cwm lists it
    // withdrawn, and keeps it hidden).
    if (closed_ || withdrawing_ || x_.icccmState(window_) == IcccmState::Normal) return;
    // A window manager may show an iconic window for none of this (cwm
    // keeps it hidden, and warps the pointer into it at every map): a
    // few tries, not one a second for ever.
    if (++away_.unanswered < kShowTries) {
      away_.toShowAgain = true;
    } else if (renew_) {
      trace_.line(std::string("renew ") + traceName_);
      ui_.add(renew_);
    } else {
      trace_.line(std::string("left-minimized ") + traceName_);
    }
  });
}

void Window::frameChanged(bool reframed) {
  if (retired_) return;
  applyFrameActions(frame_.framed(reframed, x_.frameOf(window_, wantedXSize()), progress()));
}

void Window::applyFrameActions(const FrameWatch::Actions& actions) {
  if (actions.traceSides) {
    const Frame& f = frame_.frame();
    trace_.line(std::string("sides ") + traceName_ + ' ' + std::to_string(f.left) + ' ' +
                std::to_string(f.right) + ' ' + std::to_string(f.top) + ' ' +
                std::to_string(f.bottom) + (f.fromExtents ? " told" : " tree"));
  }
  if (actions.traceShift) traceShift();
  if (actions.oversized) trace_.line(std::string("oversized ") + traceName_);
  for (const auto& [kind, ms] : actions.rechecks) {
    ui_.lockedAfter(ms, &widget_, [this, kind = kind] { recheck(kind); });
  }
  if (actions.commit) {
    unsent_.place = unsent_.place || actions.place;
    unsent_.size = unsent_.size || actions.size;
    commit();
  }
  if (actions.traceShift && followersCorner_ != nullptr) *followersCorner_ = frame_.placedCorner();
  if (actions.learningOver) quietenIfSettled();
  if (actions.commit) x_.flush();
  if (actions.remanage) remanage();
}

void Window::recheck(FrameWatch::Recheck kind) {
  using Recheck = FrameWatch::Recheck;
  if (retired_ || (closed_ && kind != Recheck::Frame) || !frame_.due(kind, progress())) return;
  if (kind == Recheck::Place) {
    // The window manager's way, learnt by another follower: a frame it
    // holds inside the screen tells nothing at a look (windowlab, its
    // minimum frame width wider than the court's right side leaves the
    // right paddle). Taken only while this one learns: else adopt() asks
    // for nothing, and the look goes on.
    if (followersCorner_ != nullptr && *followersCorner_) {
      const FrameWatch::Actions adopted = frame_.adopt(**followersCorner_, progress());
      if (adopted.learningOver) {
        applyFrameActions(adopted);
        return;
      }
    }
    // Where the frame landed, by the sides known: its changes come as
    // events. A look a round trip, as followers are watched for seconds
    // after their shift is learnt.
    if (const auto client = x_.cornerOf(window_)) {
      const Frame& f = frame_.frame();
      applyFrameActions(frame_.placeRechecked(*client - QPoint(f.left, f.top), progress()));
    }
    return;
  }
  const Frame now = x_.frameOf(window_, wantedXSize());
  if (kind == Recheck::Frame || kind == Recheck::Settle) {
    applyFrameActions(frame_.frameRechecked(kind, now, progress()));
    return;
  }
  const bool maximized = states_.now().net.maximized;
  // For the record of a bar found out of place: what each look saw.
  trace_.line(std::string("looked ") + traceName_ + ' ' + std::to_string(now.x) + ' ' +
              std::to_string(now.y) + ' ' + std::to_string(now.width) + ' ' +
              std::to_string(now.height) + (maximized ? " maximized" : "") +
              (kind == Recheck::LastBarPlace ? " last" : ""));
  applyFrameActions(frame_.barRechecked(kind,
                                        {now, maximized,
                                         now.width != toXPixels(wanted_.width, scale_) ||
                                             now.height < toXPixels(wanted_.height, scale_)},
                                        progress()));
}

void Window::traceShift() {
  trace_.line(std::string("shift ") + traceName_ + ' ' + std::to_string(frame_.shift().x()) + ' ' +
              std::to_string(frame_.shift().y()));
}

void Window::remanage() {
  trace_.line(std::string("remanage ") + traceName_);
  withdrawing_ = true;
  x_.withdraw(window_);
  x_.flush();
  // Mapped again once the window manager has let it go (stateChanged), or
  // a second later in any case.
  ui_.lockedAfter(1000, &widget_, [this] { mapAgain(); });
}

void Window::mapAgain() {
  if (!withdrawing_ || closed_) return;
  withdrawing_ = false;
  // With the states and the fixed size it has now: a window manager takes
  // them as for a new window.
  states_.prepareNewMap();
  x_.map(window_);
  unsent_.place = unsent_.size = true;
  commit();
  x_.flush();
  applyFrameActions(frame_.mappedAgain(progress()));
  // Until the window manager has managed it anew, the window shows the
  // state it had: enlightenment on a busy machine had not let it go in the
  // second waited for, and still listed it iconic at the new map, which
  // would have it withdrawn and mapped once more. Away again only once seen
  // back, or still so a second later.
  if (!away_.refused) return;
  mappedAnew_ = true;
  lookForIconicLater();
}

void Window::stateNews() {
  if (stateLookDue_) return;
  stateLookDue_ = true;
  ui_.lockedAfter(0, &widget_, [this] {
    stateLookDue_ = false;
    stateChanged();
  });
}

void Window::stateChanged() {
  if (retired_) return;
  const auto [now, icccm] = states_.now(std::exchange(missingToAsk_, false));
  // Some window managers mark a window that was not given the focus at its
  // map as demanding attention (metacity, icewm).
  if (now.demandsAttention) states_.askToDropDemandsAttention();
  if (withdrawing_) {
    if (icccm == IcccmState::Withdrawn) mapAgain();
    return;
  }
  if (away_.refused) {
    // Traced as it goes and as the window manager shows it again: the
    // tests wait for each.
    // Shown is managed in the normal state: a window mapped anew is
    // withdrawn until the window manager has taken it.
    const bool away = now.hidden || icccm == IcccmState::Iconic;
    const bool shown = !now.hidden && icccm == IcccmState::Normal;
    if (shown) mappedAnew_ = false, away_.unanswered = 0;
    // Not the state it had while mapped anew; nor once the tries are over.
    if (away && !mappedAnew_ && away_.unanswered < kShowTries) away_.toShowAgain = true;
    if (!mappedAnew_ && ((away && !away_.traced) || (shown && away_.traced))) {
      away_.traced = away;
      trace_.line(std::string(away ? "minimized " : "unminimized ") + traceName_);
    }
  }
  if (progress_.restored) {
    // Asked again whenever the state comes with maximized in it: a window
    // manager that was not yet managing the window ignored the first ask
    // (metacity on a busy machine), and one may maximize it anew. A few
    // times at most, against one that insists.
    if (now.maximized && leaving_.asksLeft > 0) {
      --leaving_.asksLeft;
      states_.askToLeaveMaximized();
    }
    if (!now.maximized && leaving_.wasMaximized) {
      unsent_.place = unsent_.size = true;
      commit();
      // Some window managers drop states along with maximized.
      states_.askForMissing();
    }
    leaving_.wasMaximized = now.maximized;
  }
  x_.flush();
}

void Window::restore() {
  // Qt asks the window manager only if it has seen the window maximized,
  // which it may not have yet; ask in any case. The bounds go out at the commit all the
  // same, and again once the state has gone (stateChanged).
  states_.askToLeaveMaximized();
  progress_.restored = true;
  leaving_.asksLeft = 5;
  // The window manager may maximize it only now (some maximize a window as
  // large as the screen when they place it); stateChanged() answers that.
  leaving_.wasMaximized = states_.now().net.maximized;
  // Offered while maximized (a window asked to start maximized that may
  // not be maximized is refused by some window managers); not any more.
  constexpr std::uint32_t kFunctions = 1, kDecorations = 2;
  constexpr std::uint32_t kMove = 4, kClose = 32;
  constexpr std::uint32_t kBorder = 2, kTitle = 8, kMenu = 16;
  const std::uint32_t motif[5] = {kFunctions | kDecorations, kMove | kClose,
                                  kBorder | kTitle | kMenu, 0, 0};
  const xcb_atom_t motifHints = x_.atom("_MOTIF_WM_HINTS");
  x_.changeProperty(window_, motifHints, motifHints, 32, 5, motif);
  fixedSize_ = true;
  const Frame frame = x_.frameOf(window_, wantedXSize());
  frame_.restored(frame);
  wanted_ = {toCourtPixels(frame.x - origin_.x(), scale_),
             toCourtPixels(frame.y - origin_.y(), scale_), toCourtPixels(frame.width, scale_),
             toCourtPixels(frame.height, scale_)};
}

void Window::retire() {
  closed_ = retired_ = true;
  ui_.add([this] { widget_.removeEventFilter(&closeGuard_); });
}

void Window::close() {
  trace_.line(std::string("close ") + traceName_);
  closed_ = true;
  ui_.add([this] {
    closeGuard_.open = false;
    widget_.close();
  });
}

}  // namespace x11
