#include "x11/window.h"

#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

namespace x11 {

bool CloseGuard::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::Close || !open) return false;
  event->ignore();
  return true;
}

void StructureEvents::follow(Connection& x, xcb_window_t window) {
  qtEventMask_ = x.eventMaskOf(window);
  quiet_ = (qtEventMask_ & XCB_EVENT_MASK_STRUCTURE_NOTIFY) != 0;
}

void StructureEvents::dropExposures(Connection& x, xcb_window_t window) {
  qtEventMask_ &= ~XCB_EVENT_MASK_EXPOSURE;
  sendMask(x, window);
}

void StructureEvents::listen(Connection& x, xcb_window_t window, bool on) {
  if (on == listening_) return;
  listening_ = on;
  sendMask(x, window);
}

void StructureEvents::sendMask(Connection& x, xcb_window_t window) const {
  x.setEventMask(window,
                 listening_ ? qtEventMask_ : qtEventMask_ & ~XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

void StructureEvents::expectSize(Connection& x, xcb_window_t window, QSize size) {
  // Qt learns the new size from the X server's answer.
  if (!quiet_) return;
  listen(x, window, true);
  awaitedSize_ = size;
}

void StructureEvents::quietenIf(Connection& x, xcb_window_t window, bool settled) {
  if (quiet_ && mapSeen_ && settled && !awaitedSize_) listen(x, window, false);
}

bool StructureEvents::sizeUnchanged(QSize size) {
  if (size == knownSize_) return true;
  knownSize_ = size;
  return false;
}

Window::Window(const char* traceName, QWidget& widget, xcb_window_t window, const Context& context)
    : traceName_(traceName),
      widget_(widget),
      window_(window),
      x_(context.x),
      origin_(context.origin),
      scale_(context.scale),
      trace_(context.trace),
      ui_(context.ui) {}

void Window::prepareFirstMap(bool skipTaskbar) {
  // Set on the unmapped window, where the window manager reads them at the
  // first map; Qt adds its own states (stay on top, maximized) to these.
  // Sticky, on every virtual desktop: the rally follows the user around.
  std::vector<xcb_atom_t> states{x_.atom("_NET_WM_STATE_STICKY")};
  if (skipTaskbar) {
    states.push_back(x_.atom("_NET_WM_STATE_SKIP_TASKBAR"));
    states.push_back(x_.atom("_NET_WM_STATE_SKIP_PAGER"));
  }
  x_.changeProperty(window_, x_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                    static_cast<std::uint32_t>(states.size()), states.data());
  // Qt's stay-on-top state among them, for the check after the map.
  wantedStates_ = states;
  wantedStates_.push_back(x_.atom("_NET_WM_STATE_ABOVE"));
  const std::uint32_t allDesktops = 0xffffffffu;
  x_.changeProperty(window_, x_.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
}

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

void Window::keepQuiet() {
  structure_.follow(x_, window_);
}

void Window::leaveExposuresToServer() {
  structure_.dropExposures(x_, window_);
}

void Window::quietenIfSettled() {
  // Sized, its size confirmed, and its place not being learnt.
  structure_.quietenIf(x_, window_, sized_ && !sizeDirty_ && !shift_.learning());
}

void Window::mapChanged(bool mapped) {
  structure_.mapChanged(mapped);
  quietenIfSettled();
  if (mapped && !mapSeen_) {
    // Once the window manager has managed the window, after Qt has seen
    // the map too.
    mapSeen_ = true;
    ui_.lockedAfter(0, &widget_, [this] { askForMissingStates(); });
  }
}

void Window::askForMissingStates() {
  const std::vector<xcb_atom_t> missing =
      missingStates(wantedStates_, x_.atomsOf(window_, x_.atom("_NET_WM_STATE")),
                    x_.atomsOf(x_.root(), x_.atom("_NET_SUPPORTED")));
  // Two a message, as the request carries them.
  constexpr std::uint32_t kAdd = 1, kFromApplication = 1;
  for (std::size_t i = 0; i < missing.size(); i += 2) {
    const xcb_atom_t second = i + 1 < missing.size() ? missing[i + 1] : xcb_atom_t{XCB_ATOM_NONE};
    x_.sendToWindowManager(window_, x_.atom("_NET_WM_STATE"),
                           {kAdd, missing[i], second, kFromApplication, 0});
  }
  if (!missing.empty()) x_.flush();
}

bool Window::configured(const Notice& notice) {
  if (notice.border != border_) {
    // A window manager that does not reparent may give the window an X
    // border of its own (bspwm, xmonad): the outer size counts it.
    border_ = notice.border;
    ui_.lockedAfter(0, &widget_, [this] { frameChanged(false); });
  }
  if (notice.fromWindowManager) {
    // In root coordinates: the client area's corner.
    learnShift(QPoint(notice.place.x() - frame_.left, notice.place.y() - frame_.top));
  }
  if (structure_.configured(notice.size)) quietenIfSettled();
  return structure_.sizeUnchanged(notice.size);
}

void Window::stayAround() {
  staysAround_ = true;
  ui_.add([this] { widget_.installEventFilter(&closeGuard_); });
}

void Window::show(const show::Description& d, bool skipTaskbar) {
  // The frame is not known before the window manager has made it: until the
  // first tick sets them, the client size stands for the outer one.
  wanted_ = {d.left, d.top, d.clientWidth, d.clientHeight};
  prepareFirstMap(skipTaskbar);
  const QPoint at = QPoint(d.left, d.top) + origin_;
  ui_.add([this, at, d] {
    widget_.move(at);
    // Fixed already in the size hints Qt sets before the map: some window
    // managers decide at the map whether a window floats (xmonad).
    widget_.setFixedSize(d.clientWidth, d.clientHeight);
    widget_.show();
  });
}

void Window::setServerBackground(QColor colour) {
  // A TrueColor pixel, as on every display Qt's xcb platform supports.
  x_.setBackgroundPixel(window_, colour.rgb() & 0xffffffu);
}

void Window::showMaximized() {
  fixedSize_ = false;
  prepareFirstMap(false);
  ui_.add([this] { widget_.showMaximized(); });
}

void Window::setOuter(const desktop::Outer& bounds, desktop::Bound changed) {
  wanted_ = bounds;
  if (changed == desktop::Bound::Left || changed == desktop::Bound::Top) {
    positionDirty_ = true;
  } else {
    sizeDirty_ = true;
  }
}

void Window::commit() {
  if (minimized_ && !closed_) {
    // Mapping an iconic window asks the window manager to show it again.
    // Looked at a second later (after any animation: wmaker, muffin): one
    // still iconic is mapped again, and one still iconic after that and
    // kept mapped inside a hidden frame, which cannot hear the map
    // (enlightenment), is withdrawn and mapped again.
    x_.map(window_);
    minimized_ = false;
    ui_.lockedAfter(1000, &widget_, [this] {
      if (closed_ || withdrawing_ || !x_.iconic(window_)) {
        mapsInVain_ = 0;
        return;
      }
      if (++mapsInVain_ >= 2 && x_.mapped(window_)) {
        mapsInVain_ = 0;
        remanage();
      } else {
        minimized_ = true;
      }
    });
  }
  if (!positionDirty_ && !sizeDirty_) return;
  std::uint16_t mask = 0;
  std::uint32_t values[4];
  int n = 0;
  if (positionDirty_) {
    // With north-west gravity the window manager puts the frame's outer
    // top-left corner where we ask; without a window manager there is no frame.
    mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
    sent_ = QPoint(toXPixels(wanted_.left, scale_), toXPixels(wanted_.top, scale_)) + origin_ +
            shift_.shift();
    values[n++] = static_cast<std::uint32_t>(sent_.x());
    values[n++] = static_cast<std::uint32_t>(sent_.y());
    shift_.asked(sent_);
    placed_ = true;
    if (restored_ && !placeChecked_) {
      // The bar is placed once, and moved and sized at the same time, which
      // the window manager answers with no synthetic ConfigureNotify: it
      // looks at its frame itself, twice, once the window manager has had a
      // while, and long before a user could have moved it.
      placeChecked_ = true;
      for (const int ms : {150, 1000}) {
        ui_.lockedAfter(ms, &widget_, [this] { checkPlace(false); });
      }
      ui_.lockedAfter(2000, &widget_, [this] { checkPlace(true); });
    }
  }
  if (sizeDirty_) {
    const QSize client =
        clientSizeFor(QSize(wanted_.width, wanted_.height), frame_, minimumClientHeight_, scale_);
    structure_.expectSize(x_, window_, client);
    if (fixedSize_) {
      const auto hints = fixedSizeHints(client);
      x_.changeProperty(window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    }
    mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    values[n++] = static_cast<std::uint32_t>(client.width());
    values[n++] = static_cast<std::uint32_t>(client.height());
    sized_ = true;
  }
  x_.configure(window_, mask, values);
  positionDirty_ = sizeDirty_ = false;
}

void Window::frameChanged(bool reframed) {
  if (reframed) {
    buildingLooksLeft_ = 20;
    settleLooksLeft_ = 10;
  }
  lookAtFrame(reframed);
}

void Window::settleFrame() {
  settling_ = false;
  if (closed_ || settleLooksLeft_ <= 0) return;
  --settleLooksLeft_;
  if (!lookAtFrame(false)) settleLooksLeft_ = 0;  // two looks agree
}

bool Window::lookAtFrame(bool reframed) {
  const Frame before = frame_;
  frame_ = x_.frameOf(window_, wantedXSize());
  const bool sameSides = frame_.left == before.left && frame_.right == before.right &&
                         frame_.top == before.top && frame_.bottom == before.bottom;
  if (reframed || !sameSides) {
    // For the record of a follower found out of place: the sides it is
    // placed by, and whether the window manager told them or the tree.
    trace_.line(std::string("sides ") + traceName_ + ' ' + std::to_string(frame_.left) + ' ' +
                std::to_string(frame_.right) + ' ' + std::to_string(frame_.top) + ' ' +
                std::to_string(frame_.bottom) + (frame_.fromExtents ? " told" : " tree"));
  }
  // Where the window manager puts the frame is learnt anew for a new frame,
  // and for one whose left or top side changed (extents told only after
  // the reparenting: enlightenment).
  if (reframed || frame_.left != before.left || frame_.top != before.top) {
    shift_.reframed(frame_);
    // A follower also looks itself, in case the window manager sends no
    // notice of the moves it makes (enlightenment, now and then); the bar
    // has checkPlace.
    if (shift_.learning() && !restored_ && !lookingAtPlace_) {
      lookingAtPlace_ = true;
      ui_.lockedAfter(150, &widget_, [this] { lookAtPlace(); });
    }
  }
  if (frame_.building && buildingLooksLeft_ > 0) {
    // Looked at before the window manager finished the frame (i3 on a busy
    // machine): again a little later, for as long as a second.
    --buildingLooksLeft_;
    ui_.lockedAfter(50, &widget_, [this] { lookAtFrame(true); });
  }
  if ((reframed || !sameSides) && !frame_.fromExtents && !frame_.building && settleLooksLeft_ > 0 &&
      !settling_) {
    settling_ = true;
    ui_.lockedAfter(100, &widget_, [this] { settleFrame(); });
  }
  if (!reframed && sameSides) {
    // Extents told again as they were: herbstluftwm tells them anew after
    // every resize, which must not answer with another.
    return false;
  }
  // The bar keeps the place the window manager or the user gave it; only
  // its outer size is made right again. The followers move at every tick.
  positionDirty_ = placed_ && !restored_;
  sizeDirty_ = sized_;
  commit();
  x_.flush();
  return !sameSides;
}

void Window::traceShift() {
  trace_.line(std::string("shift ") + traceName_ + ' ' + std::to_string(shift_.shift().x()) + ' ' +
              std::to_string(shift_.shift().y()));
}

void Window::learnShift(QPoint outerCorner) {
  if (!shift_.learning() || !placed_) return;
  const bool shifted = shift_.look(outerCorner, frame_);
  if (shifted) {
    traceShift();
    positionDirty_ = true;
    commit();
  }
  if (!shift_.learning()) quietenIfSettled();
  if (shifted) x_.flush();
}

void Window::lookAtPlace() {
  if (closed_ || !shift_.watching() || !placed_) {
    lookingAtPlace_ = false;
    return;
  }
  const Frame now = x_.frameOf(window_, wantedXSize());
  if (shift_.learning()) {
    learnShift(QPoint(now.x, now.y));
  } else if (shift_.look(QPoint(now.x, now.y), frame_)) {
    traceShift();
    positionDirty_ = true;
    commit();
    x_.flush();
  }
  if (shift_.watching()) {
    ui_.lockedAfter(shift_.learning() ? 150 : 500, &widget_, [this] { lookAtPlace(); });
  } else {
    lookingAtPlace_ = false;
  }
}

void Window::checkPlace(bool last) {
  if (closed_) return;
  const Frame now = x_.frameOf(window_, wantedXSize());
  const QPoint corner(now.x, now.y);
  const bool maximized = states().maximized;
  // A size the window manager did not give is not for the shift to mend.
  const bool missized = now.width != toXPixels(wanted_.width, scale_) ||
                        now.height < toXPixels(wanted_.height, scale_);
  if (shift_.learning() && !(last && (maximized || missized))) {
    learnShift(corner);
    return;
  }
  const bool astray = corner != sent_ - shift_.shift() || missized;
  if (last && !remanaged_ && (maximized || astray)) {
    // Asked in vain: the window manager keeps it maximized (awesome), or
    // tiled as it was first managed (xmonad), which the asks cannot change.
    remanaged_ = true;
    remanage();
    return;
  }
  // Still or again maximized: stateChanged() sees to it.
  if (maximized) return;
  if (astray) {
    // Some window managers put a window they restore back where and as
    // large as it was before it was maximized, after the bounds it asked
    // for (kwin now and then): it asks again.
    positionDirty_ = sizeDirty_ = true;
    commit();
    x_.flush();
  }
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
  x_.changeProperty(window_, x_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                    static_cast<std::uint32_t>(wantedStates_.size()), wantedStates_.data());
  x_.map(window_);
  positionDirty_ = sizeDirty_ = true;
  commit();
  x_.flush();
  if (!restored_) return;
  for (const int ms : {150, 1000}) ui_.lockedAfter(ms, &widget_, [this] { checkPlace(false); });
}

void Window::askToRemoveStates(xcb_atom_t first, xcb_atom_t second) {
  constexpr std::uint32_t kRemove = 0, kFromApplication = 1;
  x_.sendToWindowManager(window_, x_.atom("_NET_WM_STATE"),
                         {kRemove, first, second, kFromApplication, 0});
}

void Window::askToLeaveMaximized() {
  askToRemoveStates(x_.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                    x_.atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

StateNews Window::states() {
  const StateAtoms atoms{x_.atom("_NET_WM_STATE_DEMANDS_ATTENTION"),
                         x_.atom("_NET_WM_STATE_HIDDEN"), x_.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                         x_.atom("_NET_WM_STATE_MAXIMIZED_HORZ")};
  StateNews news = stateNews(x_.atomsOf(window_, x_.atom("_NET_WM_STATE")), atoms);
  if (news.maximized) {
    // A window manager that knows no maximized state leaves Qt's for the
    // maximized start in place (herbstluftwm): it means nothing.
    const std::vector<xcb_atom_t> supported = x_.atomsOf(x_.root(), x_.atom("_NET_SUPPORTED"));
    news.maximized = holds(supported, atoms.maximizedVert) || holds(supported, atoms.maximizedHorz);
  }
  return news;
}

void Window::stateChanged() {
  const StateNews now = states();
  // Some window managers mark a window that was not given the focus at its
  // map as demanding attention (metacity, icewm).
  if (now.demandsAttention) {
    askToRemoveStates(x_.atom("_NET_WM_STATE_DEMANDS_ATTENTION"), XCB_ATOM_NONE);
  }
  if (withdrawing_) {
    if (x_.withdrawn(window_)) mapAgain();
    return;
  }
  if (staysAround_ && (now.hidden || x_.iconic(window_))) minimized_ = true;
  if (restored_) {
    // Asked again whenever the state comes with maximized in it: a window
    // manager that was not yet managing the window ignored the first ask
    // (metacity on a busy machine), and one may maximize it anew. A few
    // times at most, against one that insists.
    if (now.maximized && leaveAsksLeft_ > 0) {
      --leaveAsksLeft_;
      askToLeaveMaximized();
    }
    if (!now.maximized && wasMaximized_) {
      positionDirty_ = sizeDirty_ = true;
      commit();
      // Some window managers drop states along with maximized.
      askForMissingStates();
    }
    wasMaximized_ = now.maximized;
  }
  x_.flush();
}

void Window::restore() {
  // Qt asks the window manager only if it has seen the window maximized,
  // which it may not have yet; ask in any case. The bounds go out at the commit all the
  // same, and again once the state has gone (stateChanged).
  askToLeaveMaximized();
  restored_ = true;
  leaveAsksLeft_ = 5;
  // The window manager may maximize it only now (some maximize a window as
  // large as the screen when they place it); stateChanged() answers that.
  wasMaximized_ = states().maximized;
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
  frame_ = x_.frameOf(window_, wantedXSize());
  wanted_ = {toCourtPixels(frame_.x - origin_.x(), scale_),
             toCourtPixels(frame_.y - origin_.y(), scale_), toCourtPixels(frame_.width, scale_),
             toCourtPixels(frame_.height, scale_)};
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
