// `zopzap --window` natively on Wayland: the window mode's program
// (window_mode::WindowModeProgram), which draws the whole show into a
// picture of its own, shown in one xdg-shell toplevel (ToplevelSurface).
// Qt's widgets live on its offscreen platform: the clicks on the window go
// to the program's view, and the "About" box, which no compositor shows
// here, is drawn inside the window, centred over the show, with a title
// bar of the program's drawing, and takes the seat's input while it is open
// (InputRouter, WidgetInput).
//
// Threads: the connection and the surface are shared by the program's puts
// (made with its lock held, on whichever thread drew) and by the
// user-interface thread, which reads the compositor's events as they come
// with that lock held. What the events ask of the program and the widgets
// runs once the lock is given up.
#pragma once

#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/mutex.h"
#include "wayland/compositor_connection.h"
#include "wayland/input_routing.h"
#include "wayland/title_bars.h"
#include "wayland/toplevel_surface.h"
#include "wayland/widget_input.h"
#include "window_mode/window_mode_program.h"

namespace wayland {

class ToplevelShow final : private InputSink {
 public:
  // REQUIRES: a QApplication on Qt's offscreen platform; `wayland` offers
  // toplevels; `program` outlives this and is not started yet.
  ToplevelShow(std::unique_ptr<CompositorConnection> wayland,
               window_mode::WindowModeProgram& program);
  ~ToplevelShow() override;
  ToplevelShow(const ToplevelShow&) = delete;
  ToplevelShow& operator=(const ToplevelShow&) = delete;

  // Asks for the window and awaits its first configure; the program draws
  // into it from now on. The size to start the program at (window pixels):
  // the compositor's, else one that fits its output. Nullopt, with the
  // reason said, where the compositor does not configure it.
  std::optional<QSize> open() EXCLUDES(lock_);

 private:
  using Later = std::function<void()>;
  // The compositor's events read and dispatched, then what they asked
  // carried out; where the connection is lost, said so, and the program
  // ends. User-interface thread.
  void dispatch() EXCLUDES(lock_);
  // `region` of the program's `picture` changed: sent to the compositor.
  void put(const QImage& picture, const QRegion& region) REQUIRES(lock_);

  // The seat, while events are dispatched.
  void pointerAt(wl_surface* surface, QPointF at) REQUIRES(lock_) override;
  void pointerLeft() REQUIRES(lock_) override;
  void pointerButton(std::uint32_t button, bool pressed) REQUIRES(lock_) override;
  void key(std::uint32_t keysym, bool pressed) REQUIRES(lock_) override;
  void keyboardEntered(wl_surface*) REQUIRES(lock_) override {}
  void routeBoxInput(const InputAction& action) REQUIRES(lock_);

  // The box opened (`box`) or closed (nullptr); drawn again in the window.
  void boxShown(QMessageBox* box) EXCLUDES(lock_);
  void redrawBox() EXCLUDES(lock_);

  window_mode::WindowModeProgram& program_;
  desktop::Mutex& lock_;       // the program's
  TitleBars titleBars_;        // user-interface thread only
  WidgetInput widgetInput_;    // user-interface thread only
  QPointer<QMessageBox> box_;  // while open; user-interface thread only
  std::unique_ptr<QSocketNotifier> events_;
  struct Shared {
    explicit Shared(std::unique_ptr<CompositorConnection> wayland, InputRouter router)
        : wayland(std::move(wayland)), router(router) {}
    std::unique_ptr<CompositorConnection> wayland;
    std::optional<ToplevelSurface> window;
    InputRouter router;        // the box's input, while it is open
    QImage box;                // its picture over the show; null while closed
    QRect boxAt;               // where, window pixels
    QPointF pointer;           // where the pointer is on the window
    bool pointerOn = false;    // on the window
    bool lost = false;         // the connection to the compositor
    std::vector<Later> later;  // what the events asked, for the user-interface thread
  } shared_ GUARDED_BY(lock_);
};

}  // namespace wayland
