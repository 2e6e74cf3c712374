/*
 * Shows the program as one toplevel window on a Wayland connection, with its message box laid over
 * the picture, and feeds the compositor's events back to the widgets. The program's puts arrive
 * with the lock held and send the picture and the box together. Events arrive through dispatch(),
 * also under the lock; their handlers update the shared state and queue work that touches widgets,
 * which dispatch() runs once the lock is released. open() must succeed before any of this is
 * connected.
 */
#include "wayland/toplevel_show.h"

#include <linux/input-event-codes.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>
#include <utility>

#include "desktop/platform.h"
#include "show/descriptions.h"

namespace wayland {

// The router in shared_ takes its bar height from titleBars_, which therefore has to be
// initialised first. The bars are drawn at scale 1, so the box's picture, its place and the
// pointer's position are all in the same pixels.
ToplevelShow::ToplevelShow(std::unique_ptr<CompositorConnection> wayland,
                           window_mode::WindowModeProgram& program)
    : program_(program),
      lock_(program.lock()),
      titleBars_(program.view(), 1.0),
      widgetInput_([this](const QWidget* window) {
        // Once Qt has handled what the event set off (a click closes it).
        if (window != nullptr && window == box_)
          QTimer::singleShot(0, qApp, [this] { redrawBox(); });
      }),
      shared_(std::move(wayland), InputRouter(titleBars_.height(), QRect())) {
  const desktop::MutexLock held(lock_);
  shared_.wayland->setInput(this);
}

ToplevelShow::~ToplevelShow() {
  // No put after this.
  program_.stopTicking();
  const desktop::MutexLock held(lock_);
  // The window goes while its connection is still there, and the flush comes last so that the
  // requests made here are sent.
  shared_.window.reset();
  shared_.wayland->setInput(nullptr);
  shared_.wayland->flush();
}

std::optional<QSize> ToplevelShow::open() {
  QSize size;
  bool configured = false;
  int fd = -1;
  {
    const desktop::MutexLock held(lock_);
    CompositorConnection& c = *shared_.wayland;
    // The callbacks below run with the lock held, where no widget may be called, so they only
    // queue what is to be done.
    const auto later = [this](Later work)
                           REQUIRES(lock_) { shared_.later.push_back(std::move(work)); };
    shared_.window.emplace(c, show::kApplicationTitle, "zopzap", desktop::kLeastCourt,
                           ToplevelSurface::Heard{.configured =
                                                      [this, later](QSize given) REQUIRES(lock_) {
                                                        // An empty size names none to take: the view keeps
                                                        // its own.
                                                        if (given.isEmpty()) return;
                                                        later([this, given] {
                                                          if (program_.view().size() != given)
                                                            program_.view().resize(given);
                                                        });
                                                      },
                                                  .closeAsked =
                                                      [this, later]() REQUIRES(lock_) {
                                                        later([this] { program_.view().close(); });
                                                      }});
    // The first configure may take more than one roundtrip; five are tried, and a failed one ends
    // the wait.
    for (int i = 0; i < 5 && !shared_.window->configured(); ++i) {
      if (!c.roundtrip()) break;
    }
    configured = shared_.window->configured();
    size = shared_.window->configuredSize();
    // The start's configure is answered by the first picture.
    shared_.later.clear();
    // Where the compositor left the size open, the program chooses one from the output's court.
    if (size.isEmpty()) size = window_mode::WindowModeProgram::startSize(courtOf(c.output()));
    fd = c.fd();
  }
  // Checked before the program's callbacks and the notifier are set, so a failed open() leaves
  // none of them behind.
  if (!configured) {
    std::fprintf(stderr, "zopzap: the Wayland compositor did not configure the window\n");
    return std::nullopt;
  }
  // Each part as pixels: the buffers are the program's memory already.
  program_.drawWith([this](const QImage& picture, const QRegion& region,
                           const window_mode::WindowModeProgram::Parts&) {
    lock_.assertHeld();  // the program's puts come with it held
    put(picture, region);
  });
  program_.showBoxWith([this](QMessageBox* box) { boxShown(box); });
  events_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(events_.get(), &QSocketNotifier::activated, [this] { dispatch(); });
  return size;
}

void ToplevelShow::put(const QImage& picture, const QRegion& region) {
  if (shared_.lost || !shared_.window) return;
  // Noted before the check below, so that a region skipped while the compositor is not reading is
  // not forgotten.
  shared_.window->changed(region);
  CompositorConnection& c = *shared_.wayland;
  // A compositor that does not read (stopped) gets it all once it does.
  if (!c.canSend()) return;
  if (!shared_.window->send(picture, shared_.box, shared_.boxAt.topLeft()))
    std::fprintf(stderr, "zopzap: no memory for the window's picture\n");
  if (!c.flush()) shared_.lost = true;  // told by the next dispatch
}

void ToplevelShow::dispatch() {
  std::vector<Later> later;
  bool lost = false;
  {
    const desktop::MutexLock held(lock_);
    // A loss already found by put() counts too, and a lost connection is not read again.
    lost = shared_.lost || !shared_.wayland->readAndDispatch();
    shared_.lost = lost;
    later.swap(shared_.later);
  }
  if (lost) {
    // A socket that was hung up stays readable, so the notifier would otherwise fire without end.
    // Work still queued is dropped.
    events_->setEnabled(false);
    program_.stopTicking();
    std::fprintf(stderr, "zopzap: the connection to the Wayland compositor is lost; ending\n");
    QCoreApplication::exit(1);
    return;
  }
  // In the order the events came, and without the lock, which redrawBox() and boxShown() take
  // themselves. The list is local, so events dispatched meanwhile go to shared_.later and leave
  // this loop alone.
  for (const Later& work : later) work();
}

void ToplevelShow::pointerAt(wl_surface* surface, QPointF at) {
  // Kept up even with no box shown, as pointerButton() needs both for the view's clicks.
  shared_.pointerOn = shared_.window && surface == shared_.window->surface();
  shared_.pointer = at;
  if (shared_.box.isNull()) return;
  const bool inBox = shared_.pointerOn && shared_.boxAt.contains(at.toPoint());
  // Relative to the box's corner, as the router's close box is: with the box at (250, 200), a
  // pointer at (260, 210) is at (10, 10).
  const QPointF local = at - QPointF(shared_.boxAt.topLeft());
  if (const std::optional<InputAction> action =
          shared_.router.pointerAt(inBox ? Client::Box : Client::None, local))
    routeBoxInput(*action);
}

void ToplevelShow::pointerLeft() {
  shared_.pointerOn = false;
  routeBoxInput(shared_.router.pointerLeft());
}

void ToplevelShow::pointerButton(std::uint32_t button, bool pressed) {
  if (button != BTN_LEFT) return;
  // While a box is up it is modal: the router gets each left click, also those beside the box, and
  // the view hears none.
  if (!shared_.box.isNull()) {
    for (const InputAction& action : shared_.router.leftButton(pressed)) routeBoxInput(action);
    return;
  }
  if (!shared_.pointerOn) return;
  // The bar's buttons are the view's to hear: a window pixel is a view's.
  shared_.later.push_back([this, at = shared_.pointer, pressed] {
    const QEvent::Type type = pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
    // Qt's buttons() tells the state after the event, so a release no longer counts the left
    // button.
    const Qt::MouseButtons held = pressed ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, at, at, Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&program_.view(), &event);
  });
}

void ToplevelShow::key(std::uint32_t keysym, bool pressed) {
  if (shared_.box.isNull()) return;
  if (const std::optional<int> k = boxKey(keysym))
    shared_.later.push_back([this, k = *k, pressed] { widgetInput_.key(box_, k, pressed); });
}

// Queues what the router decided, with the lock held. The queued work reads box_ when it runs, not
// now, as the box may have been closed or replaced in between.
void ToplevelShow::routeBoxInput(const InputAction& action) {
  const QEvent::Type press = action.pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
  switch (action.kind) {
    case InputAction::Kind::Hover:
      shared_.later.push_back([this, action] {
        widgetInput_.hover(action.client == Client::Box ? box_.data() : nullptr, action.at);
      });
      break;
    case InputAction::Kind::Mouse:
      shared_.later.push_back(
          [this, action, press] { widgetInput_.mouse(box_, action.at, press); });
      break;
    case InputAction::Kind::CloseBox:
      shared_.later.push_back([this] {
        if (box_ != nullptr) box_->reject();
      });
      break;
    case InputAction::Kind::MoveBar:
    case InputAction::Kind::CloseBar:
      break;  // the bar is the view's, not routed
  }
}

void ToplevelShow::boxShown(QMessageBox* box) {
  box_ = box;
  if (box != nullptr) {
    redrawBox();
    return;
  }
  QRect was;
  {
    const desktop::MutexLock held(lock_);
    was = std::exchange(shared_.boxAt, QRect());
    shared_.box = QImage();
    shared_.router.boxShown(std::nullopt);
  }
  // Only after the shared box is cleared, or the put that follows would lay it over the window
  // again.
  program_.drawAgain(QRegion(was));
}

void ToplevelShow::redrawBox() {
  // A redraw put off by the timer may come after the box has closed.
  if (box_ == nullptr || !box_->isVisible()) return;
  const QSize outer(box_->width(), box_->height() + titleBars_.height());
  // Measured from the picture's corner, bar included, to match the positions pointerAt() hands the
  // router.
  const QRect closeBox = titleBars_.closeBox(outer.width(), show::kApplicationTitle);
  QImage picture = titleBars_.drawWindow(outer, show::kApplicationTitle, true, box_.data(),
                                         box_->palette().color(QPalette::Window));
  // In the middle of the window.
  const QSize window = program_.view().size();
  // A box 300 by 180 under a bar of 20 is 300 by 200 outside; in a window of 800 by 600 it lies at
  // (250, 200).
  const QRect at((window.width() - outer.width()) / 2, (window.height() - outer.height()) / 2,
                 outer.width(), outer.height());
  QRect was;
  {
    // The drawing was done without the lock. Picture, place and close box change in one hold of
    // it, so no put or pointer event meets a new picture at an old place.
    const desktop::MutexLock held(lock_);
    was = shared_.boxAt;
    shared_.box = std::move(picture);
    shared_.boxAt = at;
    shared_.router.boxShown(closeBox);
  }
  // The old area as well as the new, so that what a moved or smaller box uncovers is drawn again;
  // at the first showing the old one is empty.
  program_.drawAgain(QRegion(was) + QRegion(at));
}

}  // namespace wayland
