// The native Wayland program: the Platform the handlers run against, where
// the compositor offers the layer shell. Every window is an overlay-layer
// surface placed by its margins from the output's top-left; the program
// draws what a window manager would (the title bars, with Qt's style) and
// shows Qt's own widgets (the bar's buttons, the "About" box), which live on
// Qt's offscreen platform, in its surfaces, passing them the seat's input.
//
// Threads: the game tick and the puck's frames run on the game timer's
// thread, all else on the user-interface thread. What both touch is
// `shared_`, guarded by `lock_`: the connection and the surfaces among it,
// so every Wayland request goes out with the lock held, and events are
// dispatched with it held: at each tick, and on the user-interface thread
// while input may come; what input means to the widgets is UiWork. Widgets
// are called and drawn on the user-interface thread alone, never under the
// lock; the pictures they give are handed over under it. Public calls:
// user-interface thread, lock not held.
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "desktop/handlers.h"
#include "desktop/mutex.h"
#include "desktop/platform.h"
#include "desktop/ticker.h"
#include "desktop/trace.h"
#include "desktop/ui_work.h"
#include "gif/decode.h"
#include "show/puck_animation.h"
#include "wayland/connection.h"
#include "wayland/surface.h"
#include "widgets/widgets.h"

namespace wayland {

// One of the four windows as the handlers' WindowOps: its outer bounds,
// sent at commit() as its surface's size and margins, with the picture of
// its size. Every call with the program's lock held.
class Window final : public desktop::WindowOps {
 public:
  // `closed` runs where close() ends the program (the main window); else
  // close() hides the window. `traceName` names it in the trace.
  Window(Connection& wayland, const char* traceName, LayerSurface::Layer layer,
         LayerSurface::Keyboard keyboard, double scale, desktop::Trace& trace,
         std::function<void()> closed = {});

  desktop::Outer outer() const override { return outer_; }
  void setOuter(const desktop::Outer& bounds, desktop::Bound) override { outer_ = bounds; }
  // The main window leaves the whole output for bounds of its own.
  void restore() override;
  void close() override;

  // Anchored to all four edges, over the whole `court`, as the start window.
  void fillOutput(QSize court);
  // Shown from the next commit, at `outer` if given.
  void show(std::optional<desktop::Outer> outer);
  // The picture of a size, at the buffers' scale; looked up at commit.
  void setLook(QSize outerSize, QImage picture) {
    looks_[{outerSize.width(), outerSize.height()}] = std::move(picture);
  }
  // Where pictures come from for sizes with no look (the puck).
  void setPainter(std::function<QImage(QSize)> painter) { painter_ = std::move(painter); }
  // The picture changed: shown again at the next commit.
  void repaint() { stalePicture_ = true; }
  void commit();

  LayerSurface& surface() { return surface_; }
  const char* traceName() const { return traceName_; }

 private:
  LayerSurface surface_;
  const char* traceName_;
  double scale_;
  desktop::Trace& trace_;
  std::function<void()> closed_;
  desktop::Outer outer_;
  bool fillsOutput_ = false, shown_ = false, stalePicture_ = true;
  QSize pictureSize_;
  std::map<std::pair<int, int>, QImage> looks_;
  std::function<QImage(QSize)> painter_;
};

class Program final : public desktop::Platform, private InputSink {
 public:
  // REQUIRES: a QApplication on Qt's offscreen platform; `wayland` offers
  // the layer shell. `dancer` outlives this.
  Program(std::unique_ptr<Connection> wayland, const gif::GifAnimation& dancer, QSize greenPicture,
          QSize redPicture);
  ~Program() override;

  // Start-up: the start window configured by the compositor, the timers
  // armed, FormCreate, the start window shown over the whole output, then
  // the red, the white and the puck window. False, with the reason said on
  // stderr, where the compositor would not configure the start window.
  bool start() EXCLUDES(lock_);
  void closeAsIfClosePressed() EXCLUDES(lock_);
  void stopTicking() EXCLUDES(lock_) { gameTimer_.stop(); }

  desktop::DesktopCapture captureDesktop() REQUIRES(lock_) override;
  std::uint64_t timeOfDaySeed() override;
  desktop::WindowOps& mainWindow() REQUIRES(lock_) override { return *shared_.mainWindow; }
  desktop::WindowOps& rightPaddleWindow() REQUIRES(lock_) override {
    return *shared_.rightPaddleWindow;
  }
  desktop::WindowOps& leftPaddleWindow() REQUIRES(lock_) override {
    return *shared_.leftPaddleWindow;
  }
  desktop::WindowOps& puckWindow() REQUIRES(lock_) override { return *shared_.puckWindow; }
  void commitBounds() REQUIRES(lock_) override;
  void stopBarTimer() REQUIRES(lock_) override;
  void showMessage(const std::string& text) REQUIRES(lock_) override;

 private:
  enum class Over { Nothing, BarTitle, BarCloseBox, BarClient, BoxTitle, BoxCloseBox, BoxClient };
  struct Shared {
    Shared(const QElapsedTimer& clock, std::unique_ptr<Connection> wayland,
           std::function<void(desktop::UiWork::Work)> runLocked);
    desktop::Trace trace;
    std::unique_ptr<Connection> wayland;
    desktop::UiWork ui;
    std::optional<Window> mainWindow, rightPaddleWindow, leftPaddleWindow, puckWindow;
    std::unique_ptr<Window> boxWindow;
    std::optional<show::PuckAnimation> puck;
    std::map<std::size_t, QImage> puckPictures;  // by composition, where they repeat
    std::optional<desktop::MainFormHandlers> handlers;
    bool barShown = false;  // the main window is the bar, which the user may drag
    // The pointer: where it is, which window it is over, a drag of the bar.
    Over over = Over::Nothing;
    QPointF at;
    std::optional<QPointF> dragFrom;  // the title bar's point grabbed
    bool pressedOnCloseBox = false;
    QRect boxCloseBox;       // in the box's title bar
    bool lost = false;       // the connection to the compositor
    bool lostTold = false;   // to the user-interface thread, which ends the program
    bool pointerIn = false;  // on one of the program's surfaces
    bool listening = false;  // the user-interface thread to the compositor's socket
  };

  template <typename Work>
  void runLocked(Work&& work) EXCLUDES(lock_);
  void dispatch() EXCLUDES(lock_);
  void scheduleFrame() REQUIRES(lock_);
  // The compositor's events, read without waiting and dispatched at each
  // tick. The game thread is awake then anyway; the user-interface thread
  // would wake for each buffer release and configure.
  void readEvents() REQUIRES(lock_);
  // The user-interface thread also reads them as they come while input may:
  // the pointer on one of the program's surfaces (from the compositor's
  // enter, read at a tick), or the box open (it takes the keyboard).
  void listenWhileInputMayCome() REQUIRES(lock_);
  QImage puckPicture(QSize outer) REQUIRES(lock_);

  // Drawing, on the user-interface thread without the lock: the title bar
  // a window manager would draw, and the bar and box with their widgets.
  int titleBarHeight() const;  // the style's, where the bar's buttons still fit
  QImage drawnWindow(QSize outer, const QString& caption, bool closeBox, QWidget* client,
                     QColor fill) const;
  QRect closeBoxRect(int width, const QString& caption) const;
  void redrawBar() EXCLUDES(lock_);
  void redrawBox() EXCLUDES(lock_);
  // The bar or the box (`window`) drawn again once Qt has handled an event.
  void redrawSoon(const QWidget* window) EXCLUDES(lock_);
  void openBox(const std::string& text) EXCLUDES(lock_);

  // The seat's input, dispatched with the lock held: what it means for the
  // widgets is queued as UiWork.
  void pointerAt(wl_surface* surface, QPointF at) override;
  void pointerLeft() override;
  void pointerButton(std::uint32_t button, bool pressed) override;
  void key(std::uint32_t keysym, bool pressed) override;
  // Traced: the compositor gives the keyboard to the box alone, never to a
  // follower.
  void keyboardEntered(wl_surface* surface) override;
  // Passes a pointer event to the widget under `at` in `client`.
  void sendMouse(QWidget* client, QPointF at, QEvent::Type type) EXCLUDES(lock_);
  void hover(QWidget* client, QPointF at) EXCLUDES(lock_);

  desktop::Mutex lock_;
  QElapsedTimer clock_;
  double scale_ = 1;  // buffer pixels per court pixel, read-only after construction
  QSize court_;       // read-only after start()
  std::unique_ptr<widgets::MainWindow> mainWidget_;
  std::unique_ptr<QWidget> rightPaddleWidget_, leftPaddleWidget_;
  QPointer<QMessageBox> box_;  // while the "About" box is open
  QPointer<QWidget> hovered_, pressed_;
  int titleBar_ = 0;   // the drawn title bars' height, read-only after construction
  QRect barCloseBox_;  // in the bar's title bar; read-only after construction
  std::unique_ptr<QSocketNotifier> events_;
  Shared shared_ GUARDED_BY(lock_);
  desktop::Ticker gameTimer_{lock_};
  QTimer barTimer_;
};

}  // namespace wayland
