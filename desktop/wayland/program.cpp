/*
 * Shows the program's windows as layer surfaces: Qt widgets are rendered into images for the
 * surfaces, and the pointer and key events of the connection are turned into Qt events for those
 * widgets. The state in shared_ is guarded by lock_, which the game timer's callbacks and the
 * input handlers hold while they run. Work for Qt is queued in shared_.ui meanwhile and runs after
 * the lock is released, through runLocked or the post at each tick. The constructor makes the
 * windows, start() learns the court and shows them, and from then on the timers and the socket
 * notifier drive everything.
 */
#include "wayland/program.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "show/descriptions.h"
#include "show/timeline.h"

namespace wayland {
namespace {

constexpr LayerSurface::Keyboard kNoKeyboard = LayerSurface::Keyboard::None;
// The four windows stay above every ordinary window; the box opens above
// them, which within one layer sway does not promise.
constexpr LayerSurface::Layer kShowLayer = LayerSurface::Layer::Top;

// The descriptions give the client area only, so the title bar's height is added to get the outer
// bounds. The puck's window has no title bar and does not go through here.
desktop::Outer outerOf(const show::Description& d, int titleBar) {
  return {d.left, d.top, d.clientWidth, d.clientHeight + titleBar};
}

QSize sizeOf(const desktop::Outer& o) {
  return {o.width, o.height};
}

}  // namespace

// A window starts anchored to the top left, where its margins place it. Without a `closed`
// callback, close() takes the window off the screen itself.
Window::Window(Connection& wayland, const char* traceName, LayerSurface::Layer layer,
               LayerSurface::Keyboard keyboard, double scale, desktop::Trace& trace,
               std::function<void()> closed)
    : surface_(wayland, "zopzap", layer, keyboard),
      traceName_(traceName),
      scale_(scale),
      trace_(trace),
      closed_(std::move(closed)) {
  surface_.anchor(LayerSurface::Anchors::TopLeft);
}

// Anchored to all four edges, the surface gets its size from the compositor, so commit() sends no
// placement while fillsOutput_ is set and outer_ only says which picture is wanted. start() calls
// this twice: with an empty court to learn the size, then with the court it learnt.
void Window::fillOutput(QSize court) {
  fillsOutput_ = true;
  outer_ = {0, 0, court.width(), court.height()};
  surface_.anchor(LayerSurface::Anchors::AllEdges);
}

// Only the anchor changes. outer_ is kept, so a window that gets no new bounds before its next
// commit is placed at the court's full size.
void Window::restore() {
  if (!fillsOutput_) return;
  fillsOutput_ = false;
  surface_.anchor(LayerSurface::Anchors::TopLeft);
}

// With a callback the window stays mapped, and what happens next is the callback's choice. Only
// without one is it hidden, and the commit is needed for the hiding to take effect.
void Window::close() {
  trace_.line(std::string("close ") + traceName_);
  if (closed_) {
    closed_();
    return;
  }
  shown_ = false;
  surface_.hide();
  surface_.commit();
}

// Nothing reaches the compositor until commit(). Marking the picture stale makes that commit
// attach one even if the size is the same as before; without bounds given, the window keeps those
// it has.
void Window::show(std::optional<desktop::Outer> outer) {
  if (outer) outer_ = *outer;
  shown_ = true;
  stalePicture_ = true;
}

// Placement and picture are both set before the one surface commit, so the compositor applies them
// together. A picture is looked for only when the window is shown and its picture is stale or of
// another size. One prepared for exactly this size comes before the painter. If attaching fails,
// stalePicture_ stays set and the next commit tries again.
void Window::commit() {
  if (!fillsOutput_) surface_.place(placementOf(outer_));
  const QSize size = sizeOf(outer_);
  if (shown_ && (stalePicture_ || size != pictureSize_)) {
    QImage picture;
    if (const auto look = looks_.find({size.width(), size.height()}); look != looks_.end()) {
      picture = look->second;
    } else if (painter_) {
      picture = painter_(size);
    }
    // Without a picture of its size the window moves and keeps its old one.
    if (!picture.isNull() && surface_.show(picture, scale_, size)) {
      pictureSize_ = size;
      stalePicture_ = false;
    }
  }
  surface_.commit();
}

Program::Shared::Shared(const QElapsedTimer& clock, std::unique_ptr<Connection> c,
                        std::function<void(desktop::UiWork::Work)> runLocked)
    : trace(clock), wayland(std::move(c)), ui(std::move(runLocked)) {}

// scale_ is read from the connection before shared_ takes the connection by move, so it has to be
// initialised first.
Program::Program(std::unique_ptr<Connection> wayland, const gif::GifAnimation& dancer,
                 QSize greenPicture, QSize redPicture)
    : scale_(bufferScaleOf(wayland->output())),
      shared_(clock_, std::move(wayland),
              [this](desktop::UiWork::Work work) { runLocked(std::move(work)); }) {
  clock_.start();
  mainWidget_ = std::make_unique<widgets::MainWindow>();
  // These steps keep their order: the title bar's height is asked of the style for mainWidget_,
  // and closeBoxRect() builds on titleBar_.
  titleBar_ = titleBarHeight();
  barCloseBox_ = closeBoxRect(show::barBounds(0).width(), show::kMainCaption);
  rightPaddleWidget_ = widgets::makePaddleWindow(Qt::red);
  leftPaddleWidget_ = widgets::makePaddleWindow(Qt::white);
  const desktop::MutexLock held(lock_);
  Connection& c = *shared_.wayland;
  shared_.mainWindow.emplace(c, "mainWindow", kShowLayer, kNoKeyboard, scale_, shared_.trace,
                             [this] {
                               // As its close box does on X11: the program ends.
                               lock_.assertHeld();
                               // This callback runs with lock_ held, so the exit is queued and
                               // takes place after the lock is released.
                               shared_.ui.add([] { QCoreApplication::exit(0); });
                             });
  shared_.rightPaddleWindow.emplace(c, "rightPaddleWindow", kShowLayer, kNoKeyboard, scale_,
                                    shared_.trace);
  shared_.leftPaddleWindow.emplace(c, "leftPaddleWindow", kShowLayer, kNoKeyboard, scale_,
                                   shared_.trace);
  shared_.puckWindow.emplace(c, "puckWindow", kShowLayer, kNoKeyboard, scale_, shared_.trace);
  shared_.puck.emplace(dancer);
  shared_.handlers.emplace(*this, greenPicture, redPicture);
  // Called from the window's commit(), which already holds lock_. Paddles and bar have prepared
  // pictures instead, but the puck's changes with each frame of its animation.
  shared_.puckWindow->setPainter([this](QSize outer) {
    lock_.assertHeld();
    return puckPicture(outer);
  });
  // Set once the windows exist, because the input handlers dereference them without checking.
  c.setInput(this);

  // Clicks reach the button through sendMouse(), which runs as queued work outside the lock, so
  // runLocked can take lock_ here.
  QObject::connect(&mainWidget_->aboutButton(), &QPushButton::clicked, [this] {
    runLocked([this] {
      lock_.assertHeld();
      shared_.handlers->Button2Click();
    });
  });
  QObject::connect(&mainWidget_->closeButton(), &QPushButton::clicked, [this] {
    runLocked([this] {
      lock_.assertHeld();
      shared_.handlers->Button1Click();
    });
  });
  barTimer_.setTimerType(Qt::PreciseTimer);
  barTimer_.setInterval(show::kBarTimerMs);
  QObject::connect(&barTimer_, &QTimer::timeout, [this] {
    // The bar's picture is drawn before the handler makes the main window
    // the bar: its first commit shows it.
    const QSize bar = show::barBounds(court_.width()).size();
    // The widget covers only the client area; drawnWindow() puts the title bar above it, which
    // brings the picture to the full height of the bar.
    mainWidget_->resize(bar.width(), bar.height() - titleBar_);
    mainWidget_->aboutButton().setFocus();
    QImage picture = drawnWindow(bar, show::kMainCaption, true, mainWidget_.get(), Qt::black);
    runLocked([this, bar, &picture] {
      lock_.assertHeld();
      shared_.mainWindow->setLook(bar, std::move(picture));
      shared_.handlers->Timer1Timer();
      // From here on pointerAt() finds title, close box and client on this surface. Until then it
      // is the start window, which ignores clicks.
      shared_.barShown = true;
      shared_.trace.line("bar");
    });
  });
}

// The ticks and the input are stopped before the windows go, since both reach for them, and the
// windows go before the connection that their surfaces were made on.
Program::~Program() {
  gameTimer_.stop();
  const desktop::MutexLock held(lock_);
  shared_.wayland->setInput(nullptr);
  shared_.boxWindow.reset();
  shared_.mainWindow.reset();
  shared_.rightPaddleWindow.reset();
  shared_.leftPaddleWindow.reset();
  shared_.puckWindow.reset();
}

// Runs `work` under lock_, then the queued Qt work without it. The queue is taken while the lock
// is still held, so what `work` has just added is included. Running it afterwards lets a queued
// item call runLocked itself, as openBox() does. Items run in order, so those queued behind an
// openBox() wait until the box is closed.
template <typename Work>
void Program::runLocked(Work&& work) {
  std::vector<desktop::UiWork::Work> after;
  {
    const desktop::MutexLock held(lock_);
    work();
    after = shared_.ui.take();
  }
  for (const desktop::UiWork::Work& w : after) w();
}

// Reads the connection for the socket notifier, and also ends the program when a tick has found
// the connection lost. In that case shared_.lost is already set and nothing more is read. Ending
// is done outside the lock, from the local copy.
void Program::dispatch() {
  bool lost = false;
  runLocked([this, &lost] {
    lock_.assertHeld();
    lost = shared_.lost || !shared_.wayland->readAndDispatch();
    shared_.lost = lost;
  });
  if (!lost) return;
  events_->setEnabled(false);
  gameTimer_.stop();
  std::fprintf(stderr, "zopzap: the connection to the Wayland compositor is lost; ending\n");
  QCoreApplication::exit(1);
}

// Returns false if the compositor gives no configure or no usable size; no timer runs then and
// nothing has been shown. It is done in two locked steps, with the drawing between them outside
// the lock.
bool Program::start() {
  // The first tick falls kGameTimerMs after this moment, so the round trips and the drawing below
  // use up part of that wait instead of adding to it.
  const auto armed = std::chrono::steady_clock::now();
  // The start window first, over the whole output: the compositor's first
  // configure of it gives the court.
  bool configured = false;
  int fd = -1;
  runLocked([this, &configured, &fd] {
    lock_.assertHeld();
    Connection& c = *shared_.wayland;
    shared_.mainWindow->fillOutput({});
    shared_.mainWindow->commit();
    for (Window* w :
         {&*shared_.rightPaddleWindow, &*shared_.leftPaddleWindow, &*shared_.puckWindow})
      w->commit();  // unmapped until shown: the compositor configures them meanwhile
    // The configure comes as an answer to the commit, so the connection is waited on, five round
    // trips at most, lest a silent compositor hold the program up for good.
    for (int i = 0; i < 5 && !shared_.mainWindow->surface().configured(); ++i) {
      if (!c.roundtrip()) break;
    }
    configured =
        shared_.mainWindow->surface().configured() && shared_.puckWindow->surface().configured();
    // Recorded before courtOf() is asked, because this size comes before all others there: a 1920
    // x 1050 configure wins over a 1920 x 1080 logical size.
    if (configured) c.setStartConfigured(shared_.mainWindow->surface().configuredSize());
    court_ = courtOf(c.output());
    fd = c.fd();
  });
  if (!configured || court_.isEmpty()) {
    std::fprintf(stderr, "zopzap: the Wayland compositor did not place the program's windows\n");
    return false;
  }
  // Enabled while input may come (see listenWhileInputMayCome).
  events_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  events_->setEnabled(false);
  QObject::connect(events_.get(), &QSocketNotifier::activated, [this] { dispatch(); });

  // The pictures, drawn here once: the start window's (the main window at
  // the output's size, buttons and credit line on black), the paddles' at
  // the sizes they are shown at and take at every tick.
  mainWidget_->resize(court_);
  // The empty braces make a null caption, for which drawnWindow() draws no title bar. The paddles'
  // caption below is a single space, which is not null and so gives a bar without visible text.
  const QImage start = drawnWindow(court_, {}, false, mainWidget_.get(), Qt::black);
  struct Paddle {
    QWidget* widget;
    desktop::Outer shownAt;
    QImage shown, ticking;
  };
  Paddle red{rightPaddleWidget_.get(), outerOf(show::kRightPaddleWindow, titleBar_), {}, {}};
  Paddle white{leftPaddleWidget_.get(), outerOf(show::kLeftPaddleWindow, titleBar_), {}, {}};
  // Each paddle is drawn at both its sizes now, so when a tick changes the bounds commit() finds
  // the picture by its size and no widget is rendered during play.
  for (Paddle* p : {&red, &white}) {
    const QColor colour = p->widget->palette().color(QPalette::Window);
    p->shown = drawnWindow(sizeOf(p->shownAt), " ", false, nullptr, colour);
    p->ticking = drawnWindow(show::kPaddleWindowSize, " ", false, nullptr, colour);
  }
  barTimer_.start();
  runLocked([&, this] {
    lock_.assertHeld();
    shared_.handlers->FormCreate();
    shared_.mainWindow->setLook(court_, start);
    // The bounds now match the size the look was stored under, so the commit below finds the
    // picture.
    shared_.mainWindow->fillOutput(court_);
    shared_.mainWindow->show(std::nullopt);
    shared_.mainWindow->commit();
    for (auto [window, paddle] :
         {std::pair{&*shared_.rightPaddleWindow, &red}, {&*shared_.leftPaddleWindow, &white}}) {
      window->setLook(sizeOf(paddle->shownAt), paddle->shown);
      window->setLook(show::kPaddleWindowSize, paddle->ticking);
      window->show(paddle->shownAt);
      window->commit();
    }
    const show::Description& puck = show::kPuckWindow;
    shared_.puckWindow->show(
        desktop::Outer{puck.left, puck.top, puck.clientWidth, puck.clientHeight});
    // The commit below has puckPicture() read the puck's composition and box, so the animation is
    // started first.
    shared_.puck->start(clock_.elapsed());
    shared_.trace.frame(0);
    shared_.puckWindow->commit();
    shared_.wayland->flush();
    gameTimer_.start(lock_, armed + std::chrono::milliseconds(show::kGameTimerMs),
                     std::chrono::milliseconds(show::kGameTimerMs), [this] {
                       lock_.assertHeld();
                       // The game moves first, then waiting events are read, so input read here
                       // counts from the next tick. The post comes last to hand over what both
                       // have queued, as no runLocked surrounds this callback.
                       shared_.handlers->TimerSpelTimer();
                       readEvents();
                       shared_.trace.tick(shared_.handlers->rally(), 0);
                       shared_.ui.post();
                     });
    scheduleFrame();
    char scale[32];
    std::snprintf(scale, sizeof scale, "scale %g", scale_);
    shared_.trace.line("backend wayland");
    shared_.trace.line(scale);
    shared_.trace.line("court " + std::to_string(court_.width()) + " " +
                       std::to_string(court_.height()));
    shared_.trace.line("shown");
  });
  return true;
}

// Takes the same path as the close button, so a signal ends the program just as a click does.
void Program::closeAsIfClosePressed() {
  runLocked([this] {
    lock_.assertHeld();
    shared_.trace.line("signal");
    shared_.handlers->Button1Click();
  });
}

// The size is in buffer pixels, not court pixels: a court of 1920 x 1080 at 1.5 gives 2880 x 1620.
desktop::DesktopCapture Program::captureDesktop() {
  return {bufferSizeOf(court_, scale_), scale_};
}

// Dividing one duration by another leaves a plain count, here the nanoseconds since the clock's
// epoch.
std::uint64_t Program::timeOfDaySeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                    std::chrono::nanoseconds(1));
}

// The four commits share one flush, so the windows' moves are sent together. The caller holds
// lock_, so a failed flush is only noted here.
void Program::commitBounds() {
  for (Window* w : {&*shared_.mainWindow, &*shared_.rightPaddleWindow, &*shared_.leftPaddleWindow,
                    &*shared_.puckWindow}) {
    w->commit();
  }
  if (!shared_.wayland->flush()) shared_.lost = true;  // told at the tick (readEvents)
}

// Every tick comes through here, also after the connection is lost, so lostTold sees to it that
// the ending is queued just once.
void Program::readEvents() {
  if (!shared_.lost && shared_.wayland->readAndDispatch()) return;
  shared_.lost = true;
  if (shared_.lostTold) return;
  shared_.lostTold = true;
  shared_.ui.add([this] { dispatch(); });  // which says it and ends
}

// The ticks read the connection anyway; the notifier adds a quicker answer while the pointer is on
// a surface or the box is open. Call this after each change to pointerIn or boxWindow. Switching
// is queued because a socket notifier may only be enabled or disabled from its own thread, and an
// unchanged state queues nothing.
void Program::listenWhileInputMayCome() {
  const bool listen = shared_.pointerIn || shared_.boxWindow != nullptr;
  if (listen == shared_.listening) return;
  shared_.listening = listen;
  shared_.ui.add([this, listen] {
    if (events_ != nullptr) events_->setEnabled(listen);  // made by start()
  });
}

// Queued because a QTimer can only be stopped from the thread it lives in.
void Program::stopBarTimer() {
  shared_.ui.add([this] { barTimer_.stop(); });
}

// Returns at once, before the box is open. The box runs an event loop of its own, which must not
// happen while lock_ is held or the ticks would stand still.
void Program::showMessage(const std::string& text) {
  shared_.trace.line("about-open");
  shared_.ui.add([this, text] { openBox(text); });
}

// Each frame schedules the next one, and the chain ends when the puck has none due. The due time
// is in milliseconds of clock_, so it is turned into a wait: due at 500 with 480 elapsed is 20 ms,
// and an overdue frame waits 0.
void Program::scheduleFrame() {
  const auto due = shared_.puck->nextDue();
  if (!due) return;
  const auto wait = std::chrono::milliseconds(std::max<qint64>(0, *due - clock_.elapsed()));
  gameTimer_.runAt(lock_, std::chrono::steady_clock::now() + wait, [this] {
    lock_.assertHeld();
    shared_.trace.frame(shared_.puck->advance(clock_.elapsed()));
    shared_.puckWindow->repaint();
    shared_.puckWindow->commit();
    if (!shared_.wayland->flush()) shared_.lost = true;
    scheduleFrame();
  });
}

// Pictures are kept by composition alone, which works because only those at kPuckWindowSize are
// kept and scale_ is the same throughout. At another size, or without a composition to name it,
// the picture is painted afresh.
QImage Program::puckPicture(QSize outer) {
  const std::optional<std::size_t> name = shared_.puck->composition();
  const bool keep = name && outer == show::kPuckWindowSize;
  if (keep) {
    if (const auto kept = shared_.puckPictures.find(*name); kept != shared_.puckPictures.end())
      return kept->second;
  }
  // Painted at one pixel a court pixel, then enlarged by nearest neighbour,
  // so that the figure stays sharp and the bevels grow with it.
  QImage court(outer, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&court);
  show::paintPuckWindow(p, outer, shared_.puck->box());
  // The painter has to let go of the image before it is copied or scaled.
  p.end();
  QImage picture = scale_ == 1 ? court
                               : court.scaled(bufferSizeOf(outer, scale_), Qt::IgnoreAspectRatio,
                                              Qt::FastTransformation);
  if (keep) shared_.puckPictures[*name] = picture;
  return picture;
}

// Gives one height for the paddles', the bar's and the box's title bars. The style's own height is
// cut where the bar is too low for it: with a bar of 60 and 35 needed for the client, a style's 30
// becomes 25.
int Program::titleBarHeight() const {
  const QStyleOptionTitleBar option = widgets::titleBarOption(mainWidget_.get(), 0, 0, {}, false);
  // The bar's client area must still hold its buttons.
  return std::min(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight, &option),
                  show::barBounds(0).height() - show::kBarMinimumClientHeight);
}

// Uses the same option as drawnWindow() does for a window with a close box, so the area that takes
// the click is the one that was drawn. The rectangle is in court pixels from the window's top
// left.
QRect Program::closeBoxRect(int width, const QString& caption) const {
  const QStyleOptionTitleBar option =
      widgets::titleBarOption(mainWidget_.get(), width, titleBar_, caption, true);
  return QApplication::style()->subControlRect(QStyle::CC_TitleBar, &option,
                                               QStyle::SC_TitleBarCloseButton);
}

// Draws a whole window into one image. The device pixel ratio lets title bar and widget paint in
// court pixels while the image has the buffer's pixels, so text is drawn at full sharpness. A null
// caption leaves the client at the top; a null client leaves plain `fill` below the title.
QImage Program::drawnWindow(QSize outer, const QString& caption, bool closeBox, QWidget* client,
                            QColor fill) const {
  QImage picture(bufferSizeOf(outer, scale_), QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(scale_);
  picture.fill(fill);
  QPainter p(&picture);
  int top = 0;
  if (!caption.isNull()) {
    top = titleBar_;
    const QStyleOptionTitleBar option =
        widgets::titleBarOption(mainWidget_.get(), outer.width(), top, caption, closeBox);
    QApplication::style()->drawComplexControl(QStyle::CC_TitleBar, &option, &p);
  }
  if (client != nullptr) {
    client->render(&p, QPoint(0, top), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  p.end();
  return picture;
}

// Rendering is done before lock_ is taken, so a tick has to wait only for the swap of pictures.
// The bar's size is unchanged, hence the repaint() before the commit.
void Program::redrawBar() {
  const QSize bar = show::barBounds(court_.width()).size();
  QImage picture = drawnWindow(bar, show::kMainCaption, true, mainWidget_.get(), Qt::black);
  runLocked([this, bar, &picture] {
    lock_.assertHeld();
    shared_.mainWindow->setLook(bar, std::move(picture));
    shared_.mainWindow->repaint();
    shared_.mainWindow->commit();
    shared_.wayland->flush();
  });
}

// Draws the box and, on the first call, makes its surface too. Calls are queued ahead of time, so
// the box may be closed or hidden by the time one runs; it then does nothing.
void Program::redrawBox() {
  if (box_ == nullptr || !box_->isVisible()) return;
  const QSize outer(box_->width(), box_->height() + titleBar_);
  const QRect closeBox = closeBoxRect(outer.width(), show::kApplicationTitle);
  QImage picture = drawnWindow(outer, show::kApplicationTitle, true, box_.data(),
                               box_->palette().color(QPalette::Window));
  runLocked([this, outer, closeBox, &picture] {
    lock_.assertHeld();
    shared_.boxCloseBox = closeBox;
    Connection& c = *shared_.wayland;
    if (shared_.boxWindow == nullptr) {
      // Centred on the output, and the keyboard's while it is open.
      shared_.boxWindow =
          std::make_unique<Window>(c, "aboutBox", LayerSurface::Layer::Overlay,
                                   LayerSurface::Keyboard::Exclusive, scale_, shared_.trace);
      shared_.boxWindow->surface().anchor(LayerSurface::Anchors::None);
      shared_.trace.line("about-box " + std::to_string(outer.width()) + " " +
                         std::to_string(outer.height()));
      listenWhileInputMayCome();
    }
    // The margins of 0 have no effect on a surface without anchors; only the size counts. It must
    // be set before the first commit, since the compositor cannot choose one here.
    shared_.boxWindow->setOuter({0, 0, outer.width(), outer.height()}, desktop::Bound::Width);
    // The layer-shell protocol forbids attaching a buffer before the first configure, so the
    // picture has to wait for it.
    if (!shared_.boxWindow->surface().configured()) {
      // Its first commit, without a picture, asks for the compositor's configure.
      shared_.boxWindow->commit();
      for (int i = 0; i < 5 && !shared_.boxWindow->surface().configured(); ++i) c.roundtrip();
    }
    shared_.boxWindow->setLook(outer, std::move(picture));
    shared_.boxWindow->show(std::nullopt);
    shared_.boxWindow->commit();
    c.flush();
  });
}

// A window other than the box, null included, stands for the bar.
void Program::redrawSoon(const QWidget* window) {
  // Once Qt has handled what the event set off (a click closes the box).
  if (window != nullptr && window == box_) {
    QTimer::singleShot(0, qApp, [this] { redrawBox(); });
  } else {
    QTimer::singleShot(0, qApp, [this] { redrawBar(); });
  }
}

// The box lives on this stack frame and box_ points to it only while exec() runs. The timers and
// the notifier go on in exec()'s event loop, which is how clicks and keys get to the box.
void Program::openBox(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, show::kApplicationTitle, QString::fromStdString(text),
                  QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box_ = &box;
  // Runs once exec() has shown the box, because redrawBox() draws nothing while it is invisible.
  QTimer::singleShot(0, &box, [this] { redrawBox(); });
  box.exec();
  box_ = nullptr;
  runLocked([this] {
    lock_.assertHeld();
    shared_.boxWindow.reset();
    // Asked after the surface is gone, since an open box alone is reason enough to listen.
    listenWhileInputMayCome();
    shared_.over = Over::Nothing;
    shared_.wayland->flush();
    shared_.trace.line("about-closed");
  });
}

// Notes which part of which window the pointer is on, for pointerButton() to act on, and queues
// the hover for Qt. The widgets themselves are not touched here, because lock_ is held.
void Program::pointerAt(wl_surface* surface, QPointF at) {
  lock_.assertHeld();
  shared_.at = at;
  shared_.pointerIn = true;
  listenWhileInputMayCome();
  Window& bar = *shared_.mainWindow;
  // A drag of the bar: the bar moves where the pointer is let go (see
  // pointerButton); `at` is kept meanwhile.
  if (shared_.dragFrom && surface == bar.surface().surface()) return;
  shared_.over = Over::Nothing;
  if (shared_.boxWindow != nullptr && surface == shared_.boxWindow->surface().surface()) {
    shared_.over = at.y() >= titleBar_                          ? Over::BoxClient
                   : shared_.boxCloseBox.contains(at.toPoint()) ? Over::BoxCloseBox
                                                                : Over::BoxTitle;
  } else if (shared_.barShown && surface == bar.surface().surface()) {
    shared_.over = at.y() >= titleBar_                   ? Over::BarClient
                   : barCloseBox_.contains(at.toPoint()) ? Over::BarCloseBox
                                                         : Over::BarTitle;
  }
  // Widgets know nothing of the title bar drawn above them: with a bar of 24, a pointer at y 30 is
  // at y 6 in the client.
  const QPointF client(at.x(), at.y() - titleBar_);
  if (shared_.over == Over::BarClient && box_ == nullptr) {
    shared_.ui.add([this, client] { hover(mainWidget_.get(), client); });
  } else if (shared_.over == Over::BoxClient) {
    // box_ is read when the work runs, so a box closed meanwhile comes out as null, which hover()
    // takes as nothing under the pointer.
    shared_.ui.add([this, client] { hover(box_.data(), client); });
  } else {
    shared_.ui.add([this] { hover(nullptr, {}); });
  }
}

void Program::pointerLeft() {
  lock_.assertHeld();
  shared_.over = Over::Nothing;
  shared_.pointerIn = false;
  listenWhileInputMayCome();
  shared_.ui.add([this] { hover(nullptr, {}); });
}

// The event carries no position, so the one kept by the last pointerAt() is used. A release first
// ends a drag, then goes on to the part under the pointer.
void Program::pointerButton(std::uint32_t button, bool pressed) {
  lock_.assertHeld();
  if (button != BTN_LEFT) return;
  const QPointF client(shared_.at.x(), shared_.at.y() - titleBar_);
  const QEvent::Type type = pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
  if (!pressed && shared_.dragFrom) {
    // The grabbed point of the title bar goes where the button is let go.
    // Not before: while the button is held, compositors tell the pointer's
    // place on the surface differently once it has moved (sway as on the
    // surface where it was at the press, KWin as where it is now), and
    // agree only while it has not.
    desktop::Outer put = shared_.mainWindow->outer();
    // The bar moves by as much as the pointer did on it: at left 100, grabbed at x 40 and let go
    // at x 90, it goes to 150.
    put.left += qRound(shared_.at.x() - shared_.dragFrom->x());
    put.top += qRound(shared_.at.y() - shared_.dragFrom->y());
    shared_.dragFrom.reset();
    shared_.mainWindow->setOuter(put, desktop::Bound::Left);
    shared_.mainWindow->commit();
    shared_.wayland->flush();
    shared_.trace.line("dragged " + std::to_string(put.left) + " " + std::to_string(put.top));
  }
  // While the box is open, only the box takes clicks, as a modal box does.
  const bool boxOpen = shared_.boxWindow != nullptr;
  switch (shared_.over) {
    case Over::BarClient:
      if (!boxOpen)
        shared_.ui.add([this, client, type] { sendMouse(mainWidget_.get(), client, type); });
      break;
    case Over::BoxClient:
      shared_.ui.add([this, client, type] { sendMouse(box_.data(), client, type); });
      break;
    case Over::BarTitle:
      if (pressed && !boxOpen) {
        shared_.dragFrom = shared_.at;
      }
      break;
    case Over::BarCloseBox:
    case Over::BoxCloseBox:
      if (pressed) {
        // Closing happens at the release, and only after a press that counted. While the box is
        // open, a press on the bar's close box does not.
        shared_.pressedOnCloseBox = !boxOpen || shared_.over == Over::BoxCloseBox;
      } else if (shared_.pressedOnCloseBox) {
        if (shared_.over == Over::BoxCloseBox) {
          shared_.ui.add([this] {
            if (box_ != nullptr) box_->reject();
          });
        } else {
          shared_.ui.add([this] { mainWidget_->close(); });
        }
      }
      break;
    case Over::BoxTitle:
    case Over::Nothing:  // the followers and the start window ignore clicks
      break;
  }
  // A release anywhere ends the press, so sliding off the close box before letting go cancels the
  // closing.
  if (!pressed) shared_.pressedOnCloseBox = false;
}

// Keys matter only to the box, so the work looks for box_ when it runs and drops the key if the
// box has gone. Keysyms not listed are ignored.
void Program::key(std::uint32_t keysym, bool pressed) {
  lock_.assertHeld();
  // The keys the box answers to.
  Qt::Key k;
  switch (keysym) {
    case XKB_KEY_Return:
      k = Qt::Key_Return;
      break;
    case XKB_KEY_KP_Enter:
      k = Qt::Key_Enter;
      break;
    case XKB_KEY_Escape:
      k = Qt::Key_Escape;
      break;
    case XKB_KEY_space:
      k = Qt::Key_Space;
      break;
    case XKB_KEY_Tab:
      k = Qt::Key_Tab;
      break;
    default:
      return;
  }
  shared_.ui.add([this, k, pressed] {
    if (box_ == nullptr) return;
    // Without a focused widget the key goes to the default button, and failing that to the box
    // itself, so Return and Escape still have a taker.
    QWidget* target = box_->focusWidget();
    if (target == nullptr) target = box_->defaultButton();
    if (target == nullptr) target = box_.data();
    const QString text = k == Qt::Key_Space ? " " : k == Qt::Key_Escape ? "\x1b" : QString();
    QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &event);
    redrawSoon(box_);
  });
}

// Only traces which window got the keyboard. The box's window is the one that may be null here.
void Program::keyboardEntered(wl_surface* surface) {
  lock_.assertHeld();
  for (Window* w : {&*shared_.mainWindow, &*shared_.rightPaddleWindow, &*shared_.leftPaddleWindow,
                    &*shared_.puckWindow, shared_.boxWindow.get()}) {
    if (w != nullptr && w->surface().surface() == surface)
      shared_.trace.line(std::string("keyboard ") + w->traceName());
  }
}

// Qt gets no enter and leave events for these surfaces, so the attribute by which styles draw a
// widget as hovered is set by hand. A move within the same widget returns early, which spares a
// redraw at each motion.
void Program::hover(QWidget* client, QPointF at) {
  QWidget* under = client == nullptr ? nullptr : client->childAt(at.toPoint());
  if (under == hovered_) return;
  for (QWidget* w : {hovered_.data(), under}) {
    if (w == nullptr) continue;
    w->setAttribute(Qt::WA_UnderMouse, w == under);
    w->update();
  }
  QWidget* was = hovered_;
  hovered_ = under;
  const bool inBox =
      (was != nullptr && was->window() == box_) || (under != nullptr && under->window() == box_);
  redrawSoon(inBox ? static_cast<const QWidget*>(box_.data()) : mainWidget_.get());
}

// Delivers a click to the widget under the point, or to the client itself where there is none. A
// null client is a box that closed before the work ran.
void Program::sendMouse(QWidget* client, QPointF at, QEvent::Type type) {
  if (client == nullptr) return;
  QWidget* target = client->childAt(at.toPoint());
  if (target == nullptr) target = client;
  // The widget pressed takes the release, as under a pointer grab.
  if (type == QEvent::MouseButtonPress) pressed_ = target;
  // A release off the button still goes to it, with a local position outside its area, so it comes
  // up without being clicked. The window must be the same one, as mapFrom() below needs `client`
  // to be a parent of the target.
  if (type == QEvent::MouseButtonRelease && pressed_ != nullptr && pressed_->window() == client)
    target = pressed_;
  const QPointF local = target->mapFrom(client, at);
  // Qt tells the buttons as they are after the event: the left one is held after a press and none
  // after a release.
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent event(type, local, local, at, Qt::LeftButton, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
  redrawSoon(client);
}

}  // namespace wayland
