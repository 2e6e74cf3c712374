#include "window_mode/window_mode_program.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <tuple>
#include <utility>

#include "show/descriptions.h"
#include "show/timeline.h"

namespace window_mode {
namespace {

// A window as created: at its description's place, its client size and
// the frame the view draws around it.
desktop::Outer created(const show::Description& d, bool framed) {
  const int w = framed ? 2 * recorder::kFrameBorder : 0;
  const int h = framed ? recorder::kFrameTitle + 2 * recorder::kFrameBorder : 0;
  return {d.left, d.top, d.clientWidth + w, d.clientHeight + h};
}

}  // namespace

FollowersShown followersShown(const recorder::ShowScene& scene, const QRegion& region) {
  QRegion over = scene.barUp && scene.showBar ? QRegion(scene.bar) : QRegion();
  FollowersShown shown;
  for (const auto& [part, is, outer] : {std::tuple{&shown.puck, scene.puckShown, scene.puck},
                                        {&shown.white, scene.whiteShown, scene.white},
                                        {&shown.red, scene.redShown, scene.red}}) {
    if (!is) continue;
    *part = (region & outer) - over;
    over += outer;
  }
  shown.backdrop = region - over;
  return shown;
}

void SpriteWindow::close() {
  trace_.line(std::string("close ") + traceName_);
  closed_ = true;
  if (onClose_) onClose_();
}

WindowModeProgram::WindowModeProgram(const gif::GifAnimation& dancer, QSize greenPicture,
                                     QSize redPicture, Kind kind)
    : kind_(kind) {
  view_ = std::make_unique<ShowView>(
      ShowView::Callbacks{.about = [this] { aboutClicked(); },
                          .close = [this] { closeClicked(); },
                          .closeAsked = [this] { closeClicked(); },
                          .resized = [this](QSize size) { viewResized(size); }},
      kind == Kind::Window);
  const desktop::MutexLock held(lock_);
  // Maximized at first: the black of the whole court, whatever its bounds.
  shared_.main.emplace("mainWindow", desktop::Outer{0, 0, 0, 0}, core_.trace);
  shared_.rightPaddle.emplace("rightPaddleWindow", created(show::kRightPaddleWindow, true),
                              core_.trace);
  shared_.leftPaddle.emplace("leftPaddleWindow", created(show::kLeftPaddleWindow, true),
                             core_.trace);
  shared_.puck.emplace("puckWindow", created(show::kPuckWindow, false), core_.trace);
  for (SpriteWindow* follower : {&*shared_.rightPaddle, &*shared_.leftPaddle, &*shared_.puck}) {
    follower->onClose([this, follower]() REQUIRES(lock_) { redraw(QRegion(follower->rect())); });
  }
  // The main window's close ends the show: the view closes, and the event
  // loop ends.
  shared_.main->onClose([this]() REQUIRES(lock_) {
    shared_.closed = true;
    core_.ui.add([this] {
      view_->letClose();
      view_->close();
      // A view inside a window it was given is no top-level window whose
      // close ends the event loop.
      QCoreApplication::quit();
    });
  });
  shared_.animation.emplace(dancer);
  makeHandlers({&*shared_.main, &*shared_.rightPaddle, &*shared_.leftPaddle, &*shared_.puck},
               greenPicture, redPicture);
}

WindowModeProgram::~WindowModeProgram() {
  stopTicking();
}

void WindowModeProgram::drawWith(Put put, bool takesParts) {
  const desktop::MutexLock held(lock_);
  shared_.put = std::move(put);
  shared_.takesParts = takesParts;
  view_->paintFrom([this](const QRegion& exposed) {
    const desktop::MutexLock held(lock_);
    if (shared_.picture.isNull()) return;
    if (shared_.stale.intersects(exposed)) drawPicture(sceneToDraw(), shared_.stale & exposed);
    shared_.put(shared_.picture, exposed, Parts{});
    core_.trace.line("exposed");
  });
  view_->sceneFrom([this] {
    const desktop::MutexLock held(lock_);
    return shared_.shown;
  });
}

double WindowModeProgram::scaleFor(Kind kind, QSize size) {
  if (kind == Kind::Window) return 1;
  return std::min({1.0, size.width() / double(kLeastScreensaverCourt.width()),
                   size.height() / double(kLeastScreensaverCourt.height())});
}

QSize WindowModeProgram::startSize(QSize available) {
  QSize size(1024, 768);
  if (!available.isEmpty()) size = size.boundedTo(available * 9 / 10);
  return size.expandedTo(desktop::kLeastCourt);
}

QSize WindowModeProgram::takeWindowSize(QSize window) {
  // A screensaver's window that grows past the least court is drawn at one
  // pixel a court pixel, one smaller scaled down whole.
  const double scale = scaleFor(kind_, window);
  view_->setScale(scale);
  const QSize court(static_cast<int>(window.width() / scale + 1e-9),
                    static_cast<int>(window.height() / scale + 1e-9));
  runLocked([this, court, scale, window]() REQUIRES(lock_) {
    shared_.court = court;
    shared_.scale = scale;
    if (shared_.put && shared_.picture.size() != window)
      shared_.picture = QImage(window, QImage::Format_RGB32);
  });
  return court;
}

void WindowModeProgram::start(QSize size, const std::vector<std::string>& notes) {
  const auto armed = std::chrono::steady_clock::now();
  takeWindowSize(size);
  const double scale = view_->scale();
  view_->resize(size);
  barTimer_.start();
  runLocked([this, armed, scale, &notes]() REQUIRES(lock_) {
    core_.handlers->FormCreate();
    startGameTimer(armed);
    // The dancer from the window's first picture on, on the game timer.
    shared_.animation->start(clock_.elapsed());
    scheduleFrame();
    traceShown(kind_ == Kind::Window ? "window" : "screensaver", notes, scale);
    redraw(QRegion());
  });
  view_->show();
}

desktop::DesktopCapture WindowModeProgram::captureDesktop() {
  return {shared_.court, 1};
}

recorder::ShowScene WindowModeProgram::scene() const {
  recorder::ShowScene s;
  s.barUp = shared_.main->restored();
  s.bar = shared_.main->rect();
  s.showBar = kind_ == Kind::Window;
  s.red = shared_.rightPaddle->rect();
  s.white = shared_.leftPaddle->rect();
  s.puck = shared_.puck->rect();
  s.redShown = !shared_.rightPaddle->closed();
  s.whiteShown = !shared_.leftPaddle->closed();
  s.puckShown = !shared_.puck->closed();
  return s;
}

void WindowModeProgram::commitBounds() {
  const recorder::ShowScene now = scene(), was = shared_.shown;
  // Where a window was and is now; the whole view when the bar comes, as
  // the black main window goes.
  if (now.barUp != was.barUp) {
    redraw(QRegion());
    return;
  }
  QRegion changed;
  for (const auto& [before, after] : {std::pair{was.red, now.red},
                                      {was.white, now.white},
                                      {was.puck, now.puck},
                                      {was.bar, now.bar}}) {
    if (before != after) changed += QRegion(before) + QRegion(after);
  }
  if (!changed.isEmpty()) redraw(changed);
}

void WindowModeProgram::redraw(const QRegion& changed) {
  if (shared_.closed) return;
  shared_.shown = scene();
  if (!shared_.put) {
    core_.ui.add([this, s = shared_.shown, box = shared_.animation->box(), changed] {
      view_->showScene(s, box, changed);
    });
    return;
  }
  if (shared_.picture.isNull()) return;  // no memory for it
  const QRegion region =
      changed.isNull() ? QRegion(shared_.picture.rect()) : inWindowPixels(changed, shared_.scale);
  const recorder::ShowScene s = sceneToDraw();
  std::vector<Kept> kept;
  Parts parts;
  // At scale 1 the scene holds the pictures kept whole.
  if (shared_.scale == 1) {
    const FollowersShown shown = followersShown(s, region & shared_.picture.rect());
    if (const auto name = shared_.animation->composition())
      kept.push_back({*name, s.puckWindow, s.puck.topLeft(), shown.puck});
    kept.push_back({kWhiteName, s.whiteWindow, s.white.topLeft(), shown.white});
    kept.push_back({kRedName, s.redWindow, s.red.topLeft(), shown.red});
    parts = {kept, shown.backdrop, recorder::backdropColour(s).rgb()};
  }
  shared_.stale += region;
  // What the put takes from the picture: where the window system takes
  // the parts, what is none of them (the bar a sprite passes under); the
  // rest waits in the picture until an exposure or a later put needs it.
  QRegion pixels = region;
  if (shared_.takesParts) {
    pixels -= parts.plain;
    for (const Kept& k : kept) pixels -= k.shows;
  }
  drawPicture(s, shared_.stale & pixels);
  shared_.put(shared_.picture, region, parts);
}

recorder::ShowScene WindowModeProgram::sceneToDraw() {
  recorder::ShowScene s = shared_.shown;
  s.puckBox = &shared_.animation->box();
  // Drawn a few times a tick, a rectangle at a time: kept whole while the
  // dancer's frame and the window's size stay.
  if (shared_.scale == 1) {
    const QImage& box = *s.puckBox;
    if (box.cacheKey() != shared_.puckBoxKey || shared_.puckWindow.size() != s.puck.size()) {
      shared_.puckWindow = recorder::puckWindowPicture(s.puck.size(), box);
      shared_.puckBoxKey = box.cacheKey();
    }
    s.puckWindow = &shared_.puckWindow;
    for (const auto& [kept, outer, paddle] :
         {std::tuple{&shared_.redWindow, s.red, recorder::Paddle::Red},
          {&shared_.whiteWindow, s.white, recorder::Paddle::White}}) {
      if (kept->size() != outer.size()) *kept = recorder::paddleWindowPicture(outer.size(), paddle);
    }
    s.redWindow = &shared_.redWindow;
    s.whiteWindow = &shared_.whiteWindow;
  }
  return s;
}

void WindowModeProgram::drawPicture(const recorder::ShowScene& s, const QRegion& part) {
  shared_.stale -= part;
  if (part.isEmpty()) return;
  // A rectangle at a time: Qt's raster engine fills and draws within a
  // rectangle by its fast paths, within a region span by span. Where the
  // puck kept whole lies, only it and the bar above it show: nothing
  // under it is drawn.
  const QRect puck = s.puckShown && s.puckWindow != nullptr ? s.puck : QRect();
  recorder::ShowScene overPuck = s;
  overPuck.backdrop = overPuck.redShown = overPuck.whiteShown = false;
  QPainter painter(&shared_.picture);
  for (const auto& [region, drawn] : {std::pair{part - puck, &s}, {part & puck, &overPuck}}) {
    for (const QRect& r : region) {
      painter.setClipRect(r);
      const QRegion only(r);
      recorder::paintShow(painter, *drawn, shared_.scale, &only);
    }
  }
}

std::optional<gif::Millis> WindowModeProgram::nextFrameDue() {
  return shared_.animation->nextDue();
}

void WindowModeProgram::showNextFrame() {
  const auto due = shared_.animation->nextDue();
  if (!due) return;
  shared_.animation->advance(std::max<gif::Millis>(clock_.elapsed(), *due));
  redraw(QRegion(shared_.puck->rect()));
}

void WindowModeProgram::openBox(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, show::kApplicationTitle, QString::fromStdString(text),
                  QMessageBox::Ok, view_.get());
  // Application-modal, as on the desktop: the view ignores clicks while it
  // is open, and the timers go on in its loop.
  box.setWindowModality(Qt::ApplicationModal);
  if (boxShown_) QTimer::singleShot(0, &box, [this, &box] { boxShown_(&box); });
  box.exec();
  if (boxShown_) boxShown_(nullptr);
}

void WindowModeProgram::drawAgain(const QRegion& changed) {
  runLocked([this, &changed]() REQUIRES(lock_) { redraw(changed); });
}

void WindowModeProgram::viewResized(QSize window) {
  desktopResized(takeWindowSize(window));
  runLocked([this]() REQUIRES(lock_) { redraw(QRegion()); });
}

}  // namespace window_mode
