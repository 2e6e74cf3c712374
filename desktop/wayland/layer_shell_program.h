// The native Wayland backend of the program, where the compositor offers
// the layer shell: the four windows and the "About" box as layer surfaces
// (the windows in the top layer, the box in the overlay layer above them),
// placed by their margins from the output's top-left. It draws what a
// window manager would (TitleBars) and shows Qt's own widgets (the bar's
// buttons, the box), which live on Qt's offscreen platform, in its
// surfaces, passing them the seat's input (InputRouter). The timers, the
// lock and the trace are desktop::Program's.
//
// Threads as in desktop::Program: `shared_` is guarded by its lock; the
// connection and the surfaces are in it, so every Wayland request goes out
// with the lock held, and events are dispatched with it held: at each tick,
// and on the user-interface thread while input may come. Widgets are
// called and drawn on the user-interface thread alone; the pictures they
// give are handed over under the lock. Public calls: user-interface
// thread, lock not held.
#pragma once

#include <QEvent>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "desktop/program.h"
#include "gif/decode.h"
#include "show/descriptions.h"
#include "show/puck_animation.h"
#include "wayland/compositor_connection.h"
#include "wayland/input_routing.h"
#include "wayland/layer_window.h"
#include "wayland/title_bars.h"
#include "wayland/widget_input.h"
#include "widgets/widgets.h"

namespace wayland {

class LayerShellProgram final : public desktop::Program, private InputSink {
 public:
  // REQUIRES: a QApplication on Qt's offscreen platform; `wayland` offers
  // the layer shell. `dancer` outlives this.
  // The windows go on `output`, or where the compositor puts new surfaces
  // (the output the user is on) where it is null.
  LayerShellProgram(std::unique_ptr<CompositorConnection> wayland, const gif::GifAnimation& dancer,
                    QSize greenPicture, QSize redPicture, wl_output* output = nullptr);
  ~LayerShellProgram() override;

  // Start-up: the start window configured by the compositor, the timers
  // armed, FormCreate, the start window shown over the whole output, then
  // the red, the white and the puck window. False, with the reason said on
  // stderr, where the compositor would not configure the start window.
  bool start() EXCLUDES(lock_);

  desktop::DesktopCapture captureDesktop() REQUIRES(lock_) override;
  void commitBounds() REQUIRES(lock_) override;

 private:
  struct Shared {
    Shared(std::unique_ptr<CompositorConnection> wayland, InputRouter router)
        : wayland(std::move(wayland)), router(router) {}
    std::unique_ptr<CompositorConnection> wayland;
    std::optional<LayerWindow> mainWindow, rightPaddleWindow, leftPaddleWindow, puckWindow;
    // Over the start window, where it is one pixel stretched: its buttons
    // and credit line, in a surface of their size. Gone with the bar.
    std::optional<LayerWindow> startContent;
    std::unique_ptr<LayerWindow> boxWindow;
    std::optional<show::PuckAnimation> puck;
    std::map<std::size_t, QImage> puckPictures;  // by composition, where they repeat
    double bufferScale = 1;                      // the output's now: buffer pixels per court pixel
    std::string tracedOutput;  // the output the trace last named, once the show is up
    InputRouter router;
    bool lost = false;         // the connection to the compositor
    int commitsSinceTick = 0;  // surface commits sent for the bounds, for the trace
    bool lostTold = false;     // to the user-interface thread, which ends the program
    bool pointerIn = false;    // on one of the program's surfaces
    bool listening = false;    // the user-interface thread to the compositor's socket
    bool outputless = false;   // every output went away: the windows wait for one
  };

  // desktop::Program's hooks.
  int afterTick() REQUIRES(lock_) override;
  std::optional<gif::Millis> nextFrameDue() REQUIRES(lock_) override {
    return shared_.puck->nextDue();
  }
  void showNextFrame() REQUIRES(lock_) override;
  // The bar's picture is drawn before the handler makes the main window
  // the bar: its first commit shows it.
  void barComing() EXCLUDES(lock_) override;
  void barLocked() REQUIRES(lock_) override;
  void openBox(const std::string& text) EXCLUDES(lock_) override;
  void boxClosed() REQUIRES(lock_) override;

  // Reads and dispatches the compositor's events; where the connection is
  // lost, says so and ends the program.
  void dispatch() EXCLUDES(lock_);
  // The compositor's events, read without waiting and dispatched at each
  // tick. The game thread is awake then anyway; the user-interface thread
  // would wake for each buffer release and configure.
  void readEvents() REQUIRES(lock_);
  // The user-interface thread also reads them as they come while input may:
  // the pointer on one of the program's surfaces (from the compositor's
  // enter, read at a tick), or the box open (it takes the keyboard).
  void listenWhileInputMayCome() REQUIRES(lock_);
  QImage puckPicture(QSize outer) REQUIRES(lock_);
  // The four windows, the main window first.
  std::array<LayerWindow*, 4> windows() REQUIRES(lock_);
  // The compositor told new facts of its output: where its scale changed,
  // every picture is drawn again at the new one (rescale).
  void outputChanged() REQUIRES(lock_);
  void rescale(double scale) EXCLUDES(lock_);
  // An output went away (the show's, where `shownOnIt`), or one came: the
  // show moves to one that remains, or waits for one and moves there.
  void outputRemoved(bool shownOnIt) REQUIRES(lock_);
  void outputAdded() REQUIRES(lock_);
  void moveShow() REQUIRES(lock_);
  // A paddle's pictures, at its size when shown and at its size at every
  // tick; user-interface thread. giveTo(), with the lock held.
  struct PaddleLooks {
    desktop::Outer shownAt;
    QImage shown, ticking;
    void giveTo(LayerWindow& window) const;
  };
  PaddleLooks paddleLooks(const QWidget& paddle, const show::Description& description) const;
  // Where the widgets of `client` are, for the user-interface thread.
  QWidget* widgetsOf(Client client) const;

  // The bar's size and picture, the start window's picture over the whole
  // court, and the size of its part that holds the buttons and the credit
  // line (court pixels); user-interface thread.
  QSize barSize() const;
  QImage barPicture() const;
  SharedPicture startPicture() const;
  QSize startContentSize() const;
  // The bar or the box drawn again, on the user-interface thread.
  void redrawBar() EXCLUDES(lock_);
  void redrawBox() EXCLUDES(lock_);
  // The bar or the box (`window`) drawn again once Qt has handled an event.
  void redrawSoon(const QWidget* window) EXCLUDES(lock_);

  // The seat's input, dispatched with the lock held: what it means for the
  // widgets (InputRouter's actions) is carried out as UiWork
  // (program_input.cpp).
  void pointerAt(wl_surface* surface, QPointF at) REQUIRES(lock_) override;
  void pointerLeft() REQUIRES(lock_) override;
  void pointerButton(std::uint32_t button, bool pressed) REQUIRES(lock_) override;
  void key(std::uint32_t keysym, bool pressed) REQUIRES(lock_) override;
  // Traced: the compositor gives the keyboard to the box alone, never to a
  // follower.
  void keyboardEntered(wl_surface* surface) REQUIRES(lock_) override;
  void applyInputAction(const InputAction& action) REQUIRES(lock_);

  double scale_ = 1;  // buffer pixels per court pixel at start, read-only after start()
  QSize court_;       // read-only after start()
  std::unique_ptr<widgets::MainWindow> mainWidget_;
  std::unique_ptr<QWidget> rightPaddleWidget_, leftPaddleWidget_;
  std::optional<TitleBars> titleBars_;  // user-interface thread only
  int titleBar_ = 0;                    // its height, read-only after construction
  QImage barPicture_;                   // drawn by barComing(), user-interface thread only
  bool barDrawn_ = false;               // by barComing(); user-interface thread only
  QPointer<QMessageBox> box_;           // while the "About" box is open
  WidgetInput widgetInput_{[this](const QWidget* window) { redrawSoon(window); }};
  std::unique_ptr<QSocketNotifier> events_;
  Shared shared_ GUARDED_BY(lock_);
};

}  // namespace wayland
