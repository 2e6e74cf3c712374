#include "wayland/layer_shell_program.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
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

desktop::Outer outerOf(const show::Description& d, int titleBar) {
  return {d.left, d.top, d.clientWidth, d.clientHeight + titleBar};
}

}  // namespace

LayerShellProgram::LayerShellProgram(std::unique_ptr<CompositorConnection> wayland,
                                     const gif::GifAnimation& dancer, QSize greenPicture,
                                     QSize redPicture, wl_output* output)
    : scale_(bufferScaleOf(wayland->output())),
      mainWidget_(std::make_unique<widgets::MainWindow>()),
      rightPaddleWidget_(widgets::makePaddleWindow(Qt::red)),
      leftPaddleWidget_(widgets::makePaddleWindow(Qt::white)),
      titleBars_(std::in_place, *mainWidget_, scale_),
      titleBar_(titleBars_->height()),
      shared_(std::move(wayland),
              InputRouter(titleBar_,
                          titleBars_->closeBox(show::barBounds(0).width(), show::kMainCaption))) {
  mainWidget_->onButtons([this] { aboutClicked(); }, [this] { closeClicked(); });
  const desktop::MutexLock held(lock_);
  CompositorConnection& c = *shared_.wayland;
  // The start window as large as the output costs 4 bytes a pixel of it
  // (133 MB at 7680 x 4320): where the compositor can stretch one, it is
  // one black pixel, its buttons and credit line a small surface above it
  // (made first: the four windows are the compositor's last surfaces).
  if (c.viewporter() != nullptr) {
    shared_.startContent.emplace(c, output, "startContent", LayerSurface::Layer::Overlay,
                                 kNoKeyboard, scale_, core_.trace);
    shared_.startContent->ignorePointer();  // clicks go to the start window below
  }
  // The four windows go on the output asked for, or where the compositor
  // puts new surfaces (the focused output): the start window's configure
  // tells which it is.
  shared_.mainWindow.emplace(c, output, "mainWindow", kShowLayer, kNoKeyboard, scale_, core_.trace,
                             [this]() REQUIRES(lock_) {
                               // As its close box does on X11: the program ends.
                               core_.ui.add([] { QCoreApplication::exit(0); });
                             });
  shared_.rightPaddleWindow.emplace(c, output, "rightPaddleWindow", kShowLayer, kNoKeyboard, scale_,
                                    core_.trace);
  shared_.leftPaddleWindow.emplace(c, output, "leftPaddleWindow", kShowLayer, kNoKeyboard, scale_,
                                   core_.trace);
  shared_.puckWindow.emplace(c, output, "puckWindow", kShowLayer, kNoKeyboard, scale_, core_.trace);
  // The followers ignore clicks, which go to the window below (KWin gave a
  // clicked one the keyboard).
  for (LayerWindow* follower :
       {&*shared_.rightPaddleWindow, &*shared_.leftPaddleWindow, &*shared_.puckWindow})
    follower->ignorePointer();
  shared_.puck.emplace(dancer);
  shared_.bufferScale = scale_;
  c.onOutputChanged([this]() REQUIRES(lock_) { outputChanged(); });
  c.onOutputsChanged([this](bool shownOnIt) REQUIRES(lock_) { outputRemoved(shownOnIt); },
                     [this]() REQUIRES(lock_) { outputAdded(); });
  // The compositor's word for the output the main window is on, and so the
  // show: it may come after the bar has replaced the start window (KWin on a
  // busy machine, where the bar came a millisecond after the start window).
  shared_.mainWindow->surface().onEnter(
      [this](wl_output* output) REQUIRES(lock_) { shared_.wayland->enteredOutput(output); });
  const std::array<LayerWindow*, 4> four = windows();
  makeHandlers({four[0], four[1], four[2], four[3]}, greenPicture, redPicture);
  shared_.puckWindow->setPainter([this](QSize outer)
                                     REQUIRES(lock_) { return puckPicture(outer); });
  c.setInput(this);
}

std::array<LayerWindow*, 4> LayerShellProgram::windows() {
  return {&*shared_.mainWindow, &*shared_.rightPaddleWindow, &*shared_.leftPaddleWindow,
          &*shared_.puckWindow};
}

LayerShellProgram::~LayerShellProgram() {
  stopTicking();
  const desktop::MutexLock held(lock_);
  shared_.wayland->setInput(nullptr);
  shared_.boxWindow.reset();
  shared_.startContent.reset();
  shared_.mainWindow.reset();
  shared_.rightPaddleWindow.reset();
  shared_.leftPaddleWindow.reset();
  shared_.puckWindow.reset();
}

void LayerShellProgram::dispatch() {
  bool lost = false;
  runLocked([this, &lost]() REQUIRES(lock_) {
    lost = shared_.lost || !shared_.wayland->readAndDispatch();
    shared_.lost = lost;
  });
  if (!lost) return;
  events_->setEnabled(false);
  stopTicking();
  std::fprintf(stderr, "zopzap: the connection to the Wayland compositor is lost; ending\n");
  QCoreApplication::exit(1);
}

bool LayerShellProgram::start() {
  const auto armed = std::chrono::steady_clock::now();
  // The start window first, over the whole output: the compositor's first
  // configure of it gives the court.
  bool configured = false, plainStart = false;
  int fd = -1;
  double scale = 1;
  runLocked([this, &configured, &fd, &scale, &plainStart]() REQUIRES(lock_) {
    CompositorConnection& c = *shared_.wayland;
    shared_.mainWindow->fillOutput({});
    shared_.mainWindow->commit();
    for (LayerWindow* w :
         {&*shared_.rightPaddleWindow, &*shared_.leftPaddleWindow, &*shared_.puckWindow})
      w->commit();  // unmapped until shown: the compositor configures them meanwhile
    if (shared_.startContent) shared_.startContent->commit();
    for (int i = 0; i < 5 && !shared_.mainWindow->surface().configured(); ++i) {
      if (!c.roundtrip()) break;
    }
    configured =
        shared_.mainWindow->surface().configured() && shared_.puckWindow->surface().configured();
    if (configured) c.setStartConfigured(shared_.mainWindow->surface().configuredSize());
    court_ = courtOf(c.output());
    // The output the compositor chose, whose scale the pictures take.
    scale = bufferScaleOf(c.output());
    shared_.bufferScale = scale;
    for (LayerWindow* w : windows()) w->setScale(scale);
    fd = c.fd();
    plainStart = shared_.startContent.has_value();
  });
  if (!configured || court_.isEmpty()) {
    std::fprintf(stderr, "zopzap: the Wayland compositor did not place the program's windows\n");
    return false;
  }
  // A scale the show cannot be drawn at is refused before anything shows.
  if (const std::string unfit = desktop::unfitScale(scale, court_); !unfit.empty()) {
    std::fprintf(stderr, "zopzap: %s (the output's scale)\n", unfit.c_str());
    return false;
  }
  scale_ = scale;
  titleBars_->setScale(scale);
  // Enabled while input may come (see listenWhileInputMayCome).
  events_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  events_->setEnabled(false);
  QObject::connect(events_.get(), &QSocketNotifier::activated, [this] { dispatch(); });

  // The pictures, drawn here once: the start window's (the main window at
  // the output's size, buttons and credit line on black), the paddles' at
  // the sizes they are shown at and take at every tick.
  mainWidget_->resize(court_);
  SharedPicture start = plainStart ? SharedPicture() : startPicture();
  const QSize content = startContentSize();
  const QImage contentPicture =
      plainStart ? titleBars_->drawWindow(content, QString(), false, mainWidget_.get(), Qt::black)
                 : QImage();
  const PaddleLooks red = paddleLooks(*rightPaddleWidget_, show::kRightPaddleWindow);
  const PaddleLooks white = paddleLooks(*leftPaddleWidget_, show::kLeftPaddleWindow);
  barTimer_.start();
  runLocked([&, this]() REQUIRES(lock_) {
    core_.handlers->FormCreate();
    if (plainStart) {
      shared_.mainWindow->setPlainLook(court_, Qt::black);
      shared_.startContent->setLook(content, contentPicture);
      shared_.startContent->show(desktop::Outer{0, 0, content.width(), content.height()});
      shared_.startContent->commit();
    } else {
      shared_.mainWindow->setLook(court_, std::move(start));
    }
    shared_.mainWindow->fillOutput(court_);
    shared_.mainWindow->show(std::nullopt);
    shared_.mainWindow->commit();
    for (auto [window, paddle] :
         {std::pair{&*shared_.rightPaddleWindow, &red}, {&*shared_.leftPaddleWindow, &white}}) {
      paddle->giveTo(*window);
      window->show(paddle->shownAt);
      window->commit();
    }
    const show::Description& puck = show::kPuckWindow;
    shared_.puckWindow->show(
        desktop::Outer{puck.left, puck.top, puck.clientWidth, puck.clientHeight});
    shared_.puck->start(clock_.elapsed());
    core_.trace.frame(0);
    shared_.puckWindow->commit();
    shared_.wayland->flush();
    startGameTimer(armed);
    scheduleFrame();
    std::vector<std::string> notes;
    // The compositor may have said by now that it put the show elsewhere
    // (outputs of one size); a later word is traced in outputChanged.
    shared_.tracedOutput = shared_.wayland->outputName();
    if (!shared_.tracedOutput.empty()) notes.push_back("output " + shared_.tracedOutput);
    traceShown("wayland", notes, scale_);
  });
  return true;
}

desktop::DesktopCapture LayerShellProgram::captureDesktop() {
  return {bufferSizeOf(court_, scale_), scale_};
}

void LayerShellProgram::commitBounds() {
  if (shared_.outputless) return;
  // A compositor that has not read the last commits is sent no more; the
  // bounds set meanwhile go with the first commit it has room for.
  if (!shared_.wayland->canSend()) return;
  for (LayerWindow* w : windows()) shared_.commitsSinceTick += w->commit() ? 1 : 0;
  if (!shared_.wayland->flush()) shared_.lost = true;  // told at the tick (readEvents)
}

int LayerShellProgram::afterTick() {
  readEvents();
  // The tick's surface commits: none where the compositor had not read the
  // last ones, and the moves go with a later tick's.
  return std::exchange(shared_.commitsSinceTick, 0);
}

void LayerShellProgram::readEvents() {
  if (!shared_.lost && shared_.wayland->readAndDispatch()) return;
  shared_.lost = true;
  if (shared_.lostTold) return;
  shared_.lostTold = true;
  core_.ui.add([this] { dispatch(); });  // which says it and ends
}

void LayerShellProgram::listenWhileInputMayCome() {
  const bool listen = shared_.pointerIn || shared_.boxWindow != nullptr;
  if (listen == shared_.listening) return;
  shared_.listening = listen;
  core_.ui.add([this, listen] {
    if (events_ != nullptr) events_->setEnabled(listen);  // made by start()
  });
}

void LayerShellProgram::showNextFrame() {
  core_.trace.frame(shared_.puck->advance(clock_.elapsed()));
  shared_.puckWindow->repaint();
  if (shared_.outputless || !shared_.wayland->canSend()) return;  // shown with the next commit
  shared_.puckWindow->commit();
  if (!shared_.wayland->flush()) shared_.lost = true;
}

QImage LayerShellProgram::puckPicture(QSize outer) {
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
  p.end();
  const double scale = shared_.bufferScale;
  QImage picture = scale == 1 ? court
                              : court.scaled(bufferSizeOf(outer, scale), Qt::IgnoreAspectRatio,
                                             Qt::FastTransformation);
  if (keep) shared_.puckPictures[*name] = picture;
  return picture;
}

LayerShellProgram::PaddleLooks LayerShellProgram::paddleLooks(
    const QWidget& paddle, const show::Description& description) const {
  const QColor colour = paddle.palette().color(QPalette::Window);
  PaddleLooks looks{outerOf(description, titleBar_), {}, {}};
  looks.shown = titleBars_->drawWindow(sizeOf(looks.shownAt), " ", false, nullptr, colour);
  looks.ticking = titleBars_->drawWindow(show::kPaddleWindowSize, " ", false, nullptr, colour);
  return looks;
}

void LayerShellProgram::PaddleLooks::giveTo(LayerWindow& window) const {
  window.setLook(sizeOf(shownAt), shown);
  window.setLook(show::kPaddleWindowSize, ticking);
}

QSize LayerShellProgram::barSize() const {
  return show::barBounds(court_.width()).size();
}

QImage LayerShellProgram::barPicture() const {
  return titleBars_->drawWindow(barSize(), show::kMainCaption, true, mainWidget_.get(), Qt::black);
}

QSize LayerShellProgram::startContentSize() const {
  // From the top-left corner to the far edges of the buttons and the
  // credit line, within the court.
  const QRect all = show::kAboutButton | show::kCloseButton | show::kCreditLabel;
  return QSize(all.right() + 1, all.bottom() + 1).boundedTo(court_);
}

SharedPicture LayerShellProgram::startPicture() const {
  // As large as the output: drawn where the compositor reads it, never
  // copied (at 7680x4320, 133 MB).
  SharedPicture picture = SharedPicture::make(bufferSizeOf(court_, titleBars_->scale()));
  if (!picture.isNull())
    titleBars_->drawWindowOn(picture.image(), court_, {}, false, mainWidget_.get(), Qt::black);
  return picture;
}

void LayerShellProgram::barComing() {
  mainWidget_->resize(barSize().width(), barSize().height() - titleBar_);
  mainWidget_->aboutButton().setFocus();
  barPicture_ = barPicture();
  barDrawn_ = true;
}

void LayerShellProgram::barLocked() {
  shared_.startContent.reset();
  shared_.mainWindow->setLook(barSize(), std::exchange(barPicture_, {}));
  shared_.router.barShown();
}

void LayerShellProgram::redrawBar() {
  const QSize bar = barSize();
  QImage picture = barPicture();
  runLocked([this, bar, &picture]() REQUIRES(lock_) {
    shared_.mainWindow->setLook(bar, std::move(picture));
    shared_.mainWindow->repaint();
    shared_.mainWindow->commit();
    shared_.wayland->flush();
  });
}

void LayerShellProgram::redrawBox() {
  if (box_ == nullptr || !box_->isVisible()) return;
  const QSize outer(box_->width(), box_->height() + titleBar_);
  const QRect closeBox = titleBars_->closeBox(outer.width(), show::kApplicationTitle);
  QImage picture = titleBars_->drawWindow(outer, show::kApplicationTitle, true, box_.data(),
                                          box_->palette().color(QPalette::Window));
  const double scale = titleBars_->scale();  // the picture's
  runLocked([this, outer, closeBox, scale, &picture]() REQUIRES(lock_) {
    shared_.router.boxShown(closeBox);
    CompositorConnection& c = *shared_.wayland;
    if (shared_.boxWindow == nullptr) {
      // Centred on the output, and the keyboard's while it is open.
      shared_.boxWindow = std::make_unique<LayerWindow>(
          c, c.outputObject(), "aboutBox", LayerSurface::Layer::Overlay,
          LayerSurface::Keyboard::Exclusive, shared_.bufferScale, core_.trace);
      shared_.boxWindow->surface().anchor(LayerSurface::Anchors::None);
      core_.trace.line("about-box " + std::to_string(outer.width()) + " " +
                       std::to_string(outer.height()));
      listenWhileInputMayCome();
    }
    shared_.boxWindow->setOuter({0, 0, outer.width(), outer.height()}, desktop::Bound::Width);
    if (!shared_.boxWindow->surface().configured()) {
      // Its first commit, without a picture, asks for the compositor's configure.
      shared_.boxWindow->commit();
      for (int i = 0; i < 5 && !shared_.boxWindow->surface().configured(); ++i) c.roundtrip();
    }
    shared_.boxWindow->setScale(scale);
    shared_.boxWindow->setLook(outer, std::move(picture));
    shared_.boxWindow->show(std::nullopt);
    shared_.boxWindow->commit();
    c.flush();
  });
}

void LayerShellProgram::redrawSoon(const QWidget* window) {
  // Once Qt has handled what the event set off (a click closes the box).
  if (window != nullptr && window == box_) {
    QTimer::singleShot(0, qApp, [this] { redrawBox(); });
  } else {
    QTimer::singleShot(0, qApp, [this] { redrawBar(); });
  }
}

void LayerShellProgram::openBox(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, show::kApplicationTitle, QString::fromStdString(text),
                  QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box_ = &box;
  QTimer::singleShot(0, &box, [this] { redrawBox(); });
  box.exec();
  box_ = nullptr;
}

void LayerShellProgram::boxClosed() {
  shared_.boxWindow.reset();
  shared_.router.boxShown(std::nullopt);
  listenWhileInputMayCome();
  shared_.wayland->flush();
}

}  // namespace wayland
