#include "x11/window.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace x11 {

bool CloseGuard::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::Close || !open) return false;
  event->ignore();
  return true;
}

Window::Window(const char* traceName, QWidget& widget, const Context& context)
    : traceName_(traceName),
      widget_(widget),
      x_(context.x),
      origin_(context.origin),
      scale_(context.scale),
      trace_(context.trace),
      lock_(context.lock) {}

int Window::toX(int courtPixels) const {
  return static_cast<int>(std::lround(courtPixels * scale_));
}

int Window::toCourt(int xPixels) const {
  return static_cast<int>(std::lround(xPixels / scale_));
}

xcb_window_t Window::window() const {
  if (window_ == XCB_WINDOW_NONE) window_ = static_cast<xcb_window_t>(widget_.winId());
  return window_;
}

void Window::prepareFirstMap(bool skipTaskbar) {
  // Set on the unmapped window, where the window manager reads them at the
  // first map; Qt adds its own states (stay on top, maximized) to these.
  // Sticky, on every virtual desktop: the rally follows the user around.
  std::vector<xcb_atom_t> states{x_.atom("_NET_WM_STATE_STICKY")};
  if (skipTaskbar) {
    states.push_back(x_.atom("_NET_WM_STATE_SKIP_TASKBAR"));
    states.push_back(x_.atom("_NET_WM_STATE_SKIP_PAGER"));
  }
  x_.changeProperty(window(), x_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                    static_cast<std::uint32_t>(states.size()), states.data());
  const std::uint32_t allDesktops = 0xffffffffu;
  x_.changeProperty(window(), x_.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
}

void Window::refuseFocus() {
  // With WM_TAKE_FOCUS the window counts as focusable ("globally active")
  // however its input hint reads; a window manager that then keeps the focus
  // from it marks it as demanding attention. Without, it is a "no input"
  // window, which is never focused and never denied.
  const xcb_atom_t protocols = x_.atom("WM_PROTOCOLS");
  std::vector<xcb_atom_t> kept;
  for (const xcb_atom_t protocol : x_.atomsOf(window(), protocols)) {
    if (protocol != x_.atom("WM_TAKE_FOCUS")) kept.push_back(protocol);
  }
  x_.changeProperty(window(), protocols, XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(kept.size()),
                    kept.data());
}

void Window::keepQuiet() {
  qtEventMask_ = x_.eventMaskOf(window());
  quiet_ = (qtEventMask_ & XCB_EVENT_MASK_STRUCTURE_NOTIFY) != 0;
}

void Window::leaveExposuresToServer() {
  qtEventMask_ &= ~XCB_EVENT_MASK_EXPOSURE;
  sendEventMask();
}

void Window::listenToStructure(bool on) {
  if (on == listening_) return;
  listening_ = on;
  sendEventMask();
}

void Window::sendEventMask() {
  x_.setEventMask(window(),
                  listening_ ? qtEventMask_ : qtEventMask_ & ~XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

void Window::quietenIfSettled() {
  // Mapped in Qt's eyes, sized, its size confirmed, and its place not
  // being learnt.
  if (quiet_ && mapSeen_ && sized_ && !sizeDirty_ && !learning_ && !awaitedSize_) {
    listenToStructure(false);
  }
}

void Window::mapChanged(bool mapped) {
  mapSeen_ = mapped;
  quietenIfSettled();
}

void Window::configured(QSize size) {
  if (awaitedSize_ != size) return;
  awaitedSize_.reset();
  quietenIfSettled();
}

void Window::stayAround() {
  staysAround_ = true;
  widget_.installEventFilter(&closeGuard_);
}

void Window::show(const show::Description& d, bool skipTaskbar) {
  widget_.move(d.left + origin_.x(), d.top + origin_.y());
  widget_.resize(d.clientWidth, d.clientHeight);
  // The frame is not known before the window manager has made it: until the
  // first tick sets them, the client size stands for the outer one.
  wanted_ = {d.left, d.top, d.clientWidth, d.clientHeight};
  prepareFirstMap(skipTaskbar);
  widget_.show();
}

void Window::setServerBackground(QColor colour) {
  // A TrueColor pixel, as on every display Qt's xcb platform supports.
  x_.setBackgroundPixel(window(), colour.rgb() & 0xffffffu);
}

void Window::showMaximized() {
  fixedSize_ = false;
  prepareFirstMap(false);
  widget_.showMaximized();
}

QSize Window::clientSize() const {
  // The frame is the window manager's, in X pixels.
  return {std::max(1, toX(wanted_.width) - frame_.left - frame_.right),
          std::max(toX(minimumClientHeight_), toX(wanted_.height) - frame_.top - frame_.bottom)};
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
    x_.map(window());
    minimized_ = false;
  }
  if (!positionDirty_ && !sizeDirty_) return;
  std::uint16_t mask = 0;
  std::uint32_t values[4];
  int n = 0;
  if (positionDirty_) {
    // With north-west gravity the window manager puts the frame's outer
    // top-left corner where we ask; without a window manager there is no frame.
    mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
    sent_ = QPoint(toX(wanted_.left), toX(wanted_.top)) + origin_ + shift_;
    values[n++] = static_cast<std::uint32_t>(sent_.x());
    values[n++] = static_cast<std::uint32_t>(sent_.y());
    placed_ = true;
    if (restored_ && !placeChecked_) {
      // The bar is placed once, and moved and sized at the same time, which
      // the window manager answers with no synthetic ConfigureNotify: it
      // looks at its frame itself, twice, once the window manager has had a
      // while, and long before a user could have moved it.
      placeChecked_ = true;
      for (const int ms : {150, 1000}) {
        QTimer::singleShot(ms, &widget_, [this] {
          const std::lock_guard held(lock_);
          checkPlace();
        });
      }
    }
  }
  if (sizeDirty_) {
    const QSize client = clientSize();
    // Qt learns the new size from the X server's answer.
    if (quiet_) {
      listenToStructure(true);
      awaitedSize_ = client;
    }
    if (fixedSize_) {
      // WM_NORMAL_HINTS: a fixed size (minimum = maximum) and north-west gravity.
      std::uint32_t hints[18] = {};
      hints[0] =
          (1u << 2) | (1u << 4) | (1u << 5) | (1u << 9);  // PPosition, PMin, PMax, PWinGravity
      hints[5] = hints[7] = static_cast<std::uint32_t>(client.width());
      hints[6] = hints[8] = static_cast<std::uint32_t>(client.height());
      hints[17] = XCB_GRAVITY_NORTH_WEST;
      x_.changeProperty(window(), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    }
    mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    values[n++] = static_cast<std::uint32_t>(client.width());
    values[n++] = static_cast<std::uint32_t>(client.height());
    sized_ = true;
  }
  x_.configure(window(), mask, values);
  positionDirty_ = sizeDirty_ = false;
}

void Window::frameChanged(bool reframed) {
  frame_ = x_.frameOf(window());
  if (reframed) {
    shift_ = {};
    learning_ = !frame_.fromExtents && (frame_.left != 0 || frame_.top != 0);
    observationsLeft_ = 20;
  }
  // The bar keeps the place the window manager or the user gave it; only
  // its outer size is made right again. The followers move at every tick.
  positionDirty_ = placed_ && !restored_;
  sizeDirty_ = sized_;
  commit();
  x_.flush();
}

void Window::placedBy(int clientX, int clientY) {
  learnShift(QPoint(clientX - frame_.left, clientY - frame_.top));
}

void Window::learnShift(QPoint outerCorner) {
  if (!learning_ || !placed_) return;
  const QPoint shift = sent_ - outerCorner;
  if (shift.isNull()) {
    learning_ = false;  // the frame goes where it is asked
    quietenIfSettled();
  } else if (shift == QPoint(frame_.left, frame_.top) ||
             shift == QPoint(frame_.border, frame_.border)) {
    learning_ = false;
    shift_ = shift;
    positionDirty_ = true;
    commit();
    quietenIfSettled();
    x_.flush();
  } else if (--observationsLeft_ == 0) {
    // Not a shift we know: a place the window manager chose itself, or an
    // answer to an older request. Given up after a while.
    learning_ = false;
    quietenIfSettled();
  }
}

void Window::checkPlace() {
  const Frame now = x_.frameOf(window());
  const QPoint corner(now.x, now.y);
  if (learning_) {
    learnShift(corner);
    return;
  }
  // Still or again maximized: stateChanged() sees to it.
  if (isMaximized(states())) return;
  if (corner != sent_ - shift_ || now.width != toX(wanted_.width) ||
      now.height < toX(wanted_.height)) {
    // Some window managers put a window they restore back where and as
    // large as it was before it was maximized, after the bounds it asked
    // for (kwin now and then): it asks again.
    positionDirty_ = sizeDirty_ = true;
    commit();
    x_.flush();
  }
}

bool Window::isMoveOnly(int width, int height) {
  const QSize size(width, height);
  if (size == knownSize_) return true;
  knownSize_ = size;
  return false;
}

void Window::askToRemoveStates(xcb_atom_t first, xcb_atom_t second) {
  constexpr std::uint32_t kRemove = 0, kFromApplication = 1;
  x_.sendToWindowManager(window(), x_.atom("_NET_WM_STATE"),
                         {kRemove, first, second, kFromApplication, 0});
}

void Window::askToLeaveMaximized() {
  askToRemoveStates(x_.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                    x_.atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

std::vector<xcb_atom_t> Window::states() {
  return x_.atomsOf(window(), x_.atom("_NET_WM_STATE"));
}

bool Window::isMaximized(const std::vector<xcb_atom_t>& current) {
  for (const xcb_atom_t state : current) {
    if (state == x_.atom("_NET_WM_STATE_MAXIMIZED_VERT") ||
        state == x_.atom("_NET_WM_STATE_MAXIMIZED_HORZ")) {
      return true;
    }
  }
  return false;
}

void Window::stateChanged() {
  const std::vector<xcb_atom_t> now = states();
  auto has = [&now](xcb_atom_t atom) {
    return std::find(now.begin(), now.end(), atom) != now.end();
  };
  // Some window managers mark a window that was not given the focus at its
  // map as demanding attention (metacity, icewm); none of ours asks for it.
  if (has(x_.atom("_NET_WM_STATE_DEMANDS_ATTENTION"))) {
    askToRemoveStates(x_.atom("_NET_WM_STATE_DEMANDS_ATTENTION"), XCB_ATOM_NONE);
  }
  if (staysAround_ && has(x_.atom("_NET_WM_STATE_HIDDEN"))) minimized_ = true;
  if (restored_) {
    const bool maximized = isMaximized(now);
    if (maximized && !wasMaximized_) askToLeaveMaximized();
    if (!maximized && wasMaximized_) {
      positionDirty_ = sizeDirty_ = true;
      commit();
    }
    wasMaximized_ = maximized;
  }
  x_.flush();
}

void Window::restore() {
  widget_.showNormal();
  widget_.raise();
  widget_.activateWindow();
  // Qt asks the window manager only if it has seen the window maximized,
  // which it may not have yet; ask in any case. The bounds go out at the
  // commit all the same, and again once the state has gone (stateChanged).
  askToLeaveMaximized();
  restored_ = true;
  // The window manager may maximize it only now (some maximize a window as
  // large as the screen when they place it); stateChanged() answers that.
  wasMaximized_ = isMaximized(states());
  // Offered while maximized (a window asked to start maximized that may
  // not be maximized is refused by some window managers); not any more.
  constexpr std::uint32_t kFunctions = 1, kDecorations = 2;
  constexpr std::uint32_t kMove = 4, kClose = 32;
  constexpr std::uint32_t kBorder = 2, kTitle = 8, kMenu = 16;
  const std::uint32_t motif[5] = {kFunctions | kDecorations, kMove | kClose,
                                  kBorder | kTitle | kMenu, 0, 0};
  const xcb_atom_t motifHints = x_.atom("_MOTIF_WM_HINTS");
  x_.changeProperty(window(), motifHints, motifHints, 32, 5, motif);
  fixedSize_ = true;
  frame_ = x_.frameOf(window());
  wanted_ = {toCourt(frame_.x - origin_.x()), toCourt(frame_.y - origin_.y()),
             toCourt(frame_.width), toCourt(frame_.height)};
}

void Window::close() {
  trace_.line((std::string("close ") + traceName_).c_str());
  closed_ = true;
  closeGuard_.open = false;
  widget_.close();
  x_.flush();
}

}  // namespace x11
