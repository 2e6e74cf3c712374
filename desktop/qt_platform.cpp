#include "desktop/qt_platform.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace desktop {
namespace {

xcb_atom_t internAtom(xcb_connection_t* x, const char* name) {
  const auto cookie = xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(x, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The main window: closing it, by "Close" or by its close box, ends the program.
class MainWindow final : public QWidget {
 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    QCoreApplication::quit();
  }
};

}  // namespace

Trace::Trace(const QElapsedTimer& clock) : clock_(clock) {
  if (const char* path = std::getenv("ZOPZAP_TRACE"); path != nullptr && *path != '\0') {
    file_ = std::fopen(path, "w");
    if (file_ == nullptr) {
      std::fprintf(stderr, "zopzap: cannot write the trace to %s: %s\n", path,
                   std::strerror(errno));
    } else {
      std::setvbuf(file_, nullptr, _IOLBF, 0);  // whole lines, for readers that follow the file
    }
  }
}

Trace::~Trace() {
  if (file_ != nullptr) std::fclose(file_);
}

void Trace::tick(const rally::Rally& r, int requests) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "tick %lld puck %d %d green %d %d red %d %d requests %d\n",
               static_cast<long long>(clock_.elapsed()), r.Puck.Left, r.Puck.Top, r.SpGreen.Left,
               r.SpGreen.Top, r.SpRed.Left, r.SpRed.Top, requests);
}

void Trace::frame(std::size_t index) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "frame %lld %zu\n", static_cast<long long>(clock_.elapsed()), index);
}

void Trace::line(const char* text) {
  if (file_ != nullptr)
    std::fprintf(file_, "%s %lld\n", text, static_cast<long long>(clock_.elapsed()));
}

QtWindowOps::QtWindowOps(const char* name, QWidget& widget, xcb_connection_t* x, QPoint origin,
                         int& requests, Trace& trace)
    : name_(name), widget_(widget), x_(x), origin_(origin), requests_(requests), trace_(trace) {}

unsigned QtWindowOps::window() const {
  return static_cast<unsigned>(widget_.winId());
}

void QtWindowOps::prepareFirstMap(bool skipTaskbar) {
  // Set on the unmapped window, where the window manager reads them at the
  // first map; Qt adds its own states (stay on top, maximized) to these.
  // Sticky, on every virtual desktop: the rally follows the user around.
  std::vector<xcb_atom_t> states{internAtom(x_, "_NET_WM_STATE_STICKY")};
  if (skipTaskbar) {
    states.push_back(internAtom(x_, "_NET_WM_STATE_SKIP_TASKBAR"));
    states.push_back(internAtom(x_, "_NET_WM_STATE_SKIP_PAGER"));
  }
  xcb_change_property(x_, XCB_PROP_MODE_REPLACE, window(), internAtom(x_, "_NET_WM_STATE"),
                      XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(states.size()), states.data());
  const std::uint32_t allDesktops = 0xffffffffu;
  xcb_change_property(x_, XCB_PROP_MODE_REPLACE, window(), internAtom(x_, "_NET_WM_DESKTOP"),
                      XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
}

void QtWindowOps::show(const Description& d, bool skipTaskbar) {
  widget_.move(d.left + origin_.x(), d.top + origin_.y());
  widget_.resize(d.clientWidth, d.clientHeight);
  // The frame is not known before the window manager has made it: until the
  // first tick sets them, the client size stands for the outer one.
  wanted_ = {d.left, d.top, d.clientWidth, d.clientHeight};
  prepareFirstMap(skipTaskbar);
  widget_.show();
}

void QtWindowOps::setServerBackground(QColor colour) {
  // A TrueColor pixel, as on every display Qt's xcb platform supports.
  const std::uint32_t pixel = colour.rgb() & 0xffffffu;
  xcb_change_window_attributes(x_, window(), XCB_CW_BACK_PIXEL, &pixel);
}

void QtWindowOps::showMaximized() {
  fixed_ = false;
  prepareFirstMap(false);
  widget_.showMaximized();
}

QSize QtWindowOps::clientSize() const {
  const QMargins m = widget_.windowHandle()->frameMargins();
  return {std::max(1, wanted_.width - m.left() - m.right()),
          std::max(1, wanted_.height - m.top() - m.bottom())};
}

void QtWindowOps::setOuter(const Outer& bounds, Bound changed) {
  wanted_ = bounds;
  if (changed == Bound::Left || changed == Bound::Top) {
    positionDirty_ = true;
  } else {
    sizeDirty_ = true;
  }
}

void QtWindowOps::flush() {
  if (!positionDirty_ && !sizeDirty_) return;
  std::uint16_t mask = 0;
  std::uint32_t values[4];
  int n = 0;
  if (positionDirty_) {
    // With north-west gravity the window manager puts the frame's outer
    // top-left corner where we ask; without a window manager there is no frame.
    mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
    values[n++] = static_cast<std::uint32_t>(wanted_.left + origin_.x());
    values[n++] = static_cast<std::uint32_t>(wanted_.top + origin_.y());
    placed_ = true;
  }
  if (sizeDirty_) {
    const QSize client = clientSize();
    if (fixed_) {
      // WM_NORMAL_HINTS: a fixed size (minimum = maximum) and north-west gravity.
      std::uint32_t hints[18] = {};
      hints[0] =
          (1u << 2) | (1u << 4) | (1u << 5) | (1u << 9);  // PPosition, PMin, PMax, PWinGravity
      hints[5] = hints[7] = static_cast<std::uint32_t>(client.width());
      hints[6] = hints[8] = static_cast<std::uint32_t>(client.height());
      hints[17] = XCB_GRAVITY_NORTH_WEST;
      xcb_change_property(x_, XCB_PROP_MODE_REPLACE, window(), XCB_ATOM_WM_NORMAL_HINTS,
                          XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
      ++requests_;
    }
    mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    values[n++] = static_cast<std::uint32_t>(client.width());
    values[n++] = static_cast<std::uint32_t>(client.height());
    sized_ = true;
  }
  xcb_configure_window(x_, window(), mask, values);
  ++requests_;
  positionDirty_ = sizeDirty_ = false;
}

void QtWindowOps::frameExtentsChanged() {
  positionDirty_ = placed_;
  sizeDirty_ = sized_;
  flush();
  xcb_flush(x_);
}

bool QtWindowOps::isMoveOnly(int width, int height) {
  const QSize size(width, height);
  if (size == knownSize_) return true;
  knownSize_ = size;
  return false;
}

void QtWindowOps::restore() {
  widget_.showNormal();
  widget_.raise();
  widget_.activateWindow();
  fixed_ = true;
  const QRect frame = widget_.frameGeometry();
  wanted_ = {frame.x() - origin_.x(), frame.y() - origin_.y(), frame.width(), frame.height()};
}

void QtWindowOps::close() {
  trace_.line((std::string("close ") + name_).c_str());
  widget_.close();
  xcb_flush(x_);
}

QtProgram::QtProgram(const pictures::GifAnimation& dancer, QSize greenPicture, QSize redPicture)
    : trace_(clock_) {
  clock_.start();
  x_ = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  frameExtentsAtom_ = internAtom(x_, "_NET_FRAME_EXTENTS");
  const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();

  // MainForm: black, stay on top, a fixed single frame with title and close box.
  main_ = std::make_unique<MainWindow>();
  main_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::WindowStaysOnTopHint);
  main_->setWindowTitle(kMainCaption);
  QPalette black = main_->palette();
  black.setColor(QPalette::Window, Qt::black);
  main_->setPalette(black);
  main_->setAutoFillBackground(true);
  QFont windowFont("MS Sans Serif");
  windowFont.setPixelSize(11);
  main_->setFont(windowFont);
  QFont buttonFont = windowFont;
  buttonFont.setPixelSize(16);
  buttonFont.setBold(true);
  // The components at their description places; no layout imposes sizes.
  button2_ = new QPushButton("About", main_.get());
  button2_->setGeometry(kButton2);
  button2_->setFont(buttonFont);
  button1_ = new QPushButton("Close", main_.get());
  button1_->setGeometry(kButton1);
  button1_->setFont(buttonFont);
  QWidget::setTabOrder(button2_, button1_);
  auto* label1 = new QLabel(QString("%1  %2").arg(kMainCaption, kCreditLine), main_.get());
  label1->setGeometry(328, 540, 146, 13);
  mainOps_ = std::make_unique<QtWindowOps>("MainForm", *main_, x_, origin, requests_, trace_);

  // The followers: stay on top, never focused, off the task bar.
  auto follower = [&](QColor colour) {
    auto w = std::make_unique<QWidget>();
    w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setWindowTitle(" ");
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
    return w;
  };
  red_ = follower(Qt::red);
  white_ = follower(Qt::white);
  puck_ = std::make_unique<PuckWindow>(dancer, clock_, [this](std::size_t i) { trace_.frame(i); });
  puck_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::WindowDoesNotAcceptFocus);
  puck_->setAttribute(Qt::WA_ShowWithoutActivating);
  redOps_ = std::make_unique<QtWindowOps>("Formvanster", *red_, x_, origin, requests_, trace_);
  whiteOps_ = std::make_unique<QtWindowOps>("Formhoger", *white_, x_, origin, requests_, trace_);
  puckOps_ = std::make_unique<QtWindowOps>("Formpuck", *puck_, x_, origin, requests_, trace_);

  handlers_ = std::make_unique<MainFormHandlers>(*this, greenPicture, redPicture);
  QObject::connect(button2_, &QPushButton::clicked, [this] { handlers_->Button2Click(); });
  QObject::connect(button1_, &QPushButton::clicked, [this] { handlers_->Button1Click(); });
  timerSpel_.setTimerType(Qt::PreciseTimer);
  timerSpel_.setInterval(kTickMs);
  QObject::connect(&timerSpel_, &QTimer::timeout, [this] {
    requests_ = 0;
    handlers_->TimerSpelTimer();
    flushBounds();
    trace_.tick(handlers_->rally(), requests_);
  });
  timer1_.setTimerType(Qt::PreciseTimer);
  timer1_.setInterval(kBarDelayMs);
  QObject::connect(&timer1_, &QTimer::timeout, [this] {
    handlers_->Timer1Timer();
    flushBounds();
    button2_->setFocus();
    trace_.line("bar");
  });
  qApp->installNativeEventFilter(this);
}

QtProgram::~QtProgram() {
  qApp->removeNativeEventFilter(this);
}

void QtProgram::flushBounds() {
  for (QtWindowOps* ops : windows()) {
    ops->flush();
  }
  xcb_flush(x_);
}

void QtProgram::start() {
  // The timers are armed as the main window's description is read, before
  // its creation handler runs.
  timerSpel_.start();
  timer1_.start();
  handlers_->FormCreate();
  mainOps_->showMaximized();
  redOps_->show(kFormvanster, true);
  redOps_->setServerBackground(Qt::red);
  whiteOps_->show(kFormhoger, true);
  whiteOps_->setServerBackground(Qt::white);
  puckOps_->show(kFormpuck, true);
  const rally::Court& court = handlers_->rally().PanelBana;
  trace_.line(
      ("court " + std::to_string(court.Width) + " " + std::to_string(court.Height)).c_str());
  trace_.line("shown");
}

void QtProgram::closeAsIfClosePressed() {
  trace_.line("signal");
  handlers_->Button1Click();
}

QImage QtProgram::CaptureWindowToBitmap() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect r = screen->geometry();
  return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

std::uint64_t QtProgram::timeOfDaySeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                    std::chrono::nanoseconds(1));
}

void QtProgram::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, QString::fromStdString(text),
                  QMessageBox::Ok);
  // Application-modal: the bar and the followers ignore input while it is
  // open, and the timers go on ticking in its loop. Above the stay-on-top
  // windows, or it would open under them.
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  trace_.line("about-open");
  box.exec();
  trace_.line("about-closed");
}

bool QtProgram::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const int kind = event->response_type & 0x7f;
  if (kind == XCB_CONFIGURE_NOTIFY) {
    // A follower that only moved: Qt would ask the server for the frame
    // margins again, a round trip per window and tick, to update a position
    // nothing reads (the bounds layer keeps its own). Size changes go to Qt.
    const auto* notify = static_cast<const xcb_configure_notify_event_t*>(message);
    for (QtWindowOps* ops : {redOps_.get(), whiteOps_.get(), puckOps_.get()}) {
      if (ops->window() == notify->window) return ops->isMoveOnly(notify->width, notify->height);
    }
    return false;
  }
  if (kind == XCB_EXPOSE) {
    // The paddle windows are one colour, which the server fills in itself
    // (setServerBackground): windows passing over them cost no repaint.
    const auto* expose = static_cast<const xcb_expose_event_t*>(message);
    return expose->window == redOps_->window() || expose->window == whiteOps_->window();
  }
  if (kind != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  if (notify->atom != frameExtentsAtom_) return false;
  for (QtWindowOps* ops : windows()) {
    if (ops->window() == notify->window) {
      // After Qt has seen the event too, so that its frame margins are fresh.
      QTimer::singleShot(0, qApp, [ops] { ops->frameExtentsChanged(); });
    }
  }
  return false;
}

}  // namespace desktop
