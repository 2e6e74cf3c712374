// The program's connection to a Wayland compositor: the globals it binds
// (compositor, shared memory, layer shell, the first output, the seat), the
// output's facts, and the seat's pointer and keyboard, told to an InputSink.
// Used by the program with its lock held, from either thread: requests go
// out and events are read and dispatched (readAndDispatch) on both.
#pragma once

#include <QPointF>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wayland/output_geometry.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_output;
struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct wp_viewporter;
struct xkb_context;
struct xkb_state;

namespace wayland {

// What the seat tells, in the coordinates of the surface the pointer is on
// (logical pixels). Called while events are dispatched.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void pointerAt(wl_surface* surface, QPointF at) = 0;  // entered or moved
  virtual void pointerLeft() = 0;
  virtual void pointerButton(std::uint32_t button, bool pressed) = 0;  // evdev button code
  virtual void key(std::uint32_t keysym, bool pressed) = 0;            // an XKB keysym
  virtual void keyboardEntered(wl_surface* surface) = 0;  // the keyboard's focus is there
};

class CompositorConnection {
 public:
  // How long the compositor's answer to a roundtrip is awaited.
  static constexpr std::chrono::seconds kAnswerWithin{5};

  // Connects to the compositor WAYLAND_DISPLAY names and learns its globals
  // and its output; nullptr, with `why` said, where there is none to reach
  // or it does not answer in time. Every wait ends early where `interrupt`
  // (a file descriptor; -1 for none) becomes readable, then and later.
  // libwayland's own messages are kept from stderr: what it said of a
  // failed connection is part of `why`.
  static std::unique_ptr<CompositorConnection> open(std::string* why, int interrupt = -1);
  // The same over `fd`, a socket already connected to a compositor (a
  // test's, in this process), which the connection owns from now on.
  static std::unique_ptr<CompositorConnection> openOn(int fd, std::string* why);
  ~CompositorConnection();
  CompositorConnection(const CompositorConnection&) = delete;
  CompositorConnection& operator=(const CompositorConnection&) = delete;

  // Whether the compositor offers what the native backend needs: the layer
  // shell, shared memory and an output.
  bool offersLayerShell() const {
    return layerShell_ != nullptr && shm_ != nullptr && !outputs_.empty() && compositor_ != nullptr;
  }
  int layerShellVersion() const { return layerShellVersion_; }
  // Whether it offers ordinary windows (xdg-shell's toplevels) and shared
  // memory; and whether it draws their decorations itself where asked
  // (xdg-decoration; GNOME's does not, leaving them to the client).
  bool offersToplevels() const {
    return xdgShell_ != nullptr && shm_ != nullptr && compositor_ != nullptr;
  }
  bool decoratesToplevels() const { return decorations_ != nullptr; }
  // The facts of the output the show is on: the first until the start
  // window's configure (setStartConfigured) or the compositor's word
  // (enteredOutput) tell which.
  OutputDescription output() const;
  // The output's name, as the compositor tells it ("HEADLESS-2"); empty
  // where it tells none.
  std::string outputName() const;
  // The start window, which the compositor put on an output of its choice
  // (the focused one), was configured at `size`: the show is on the output
  // of that logical size (outputFor).
  void setStartConfigured(QSize size);
  // The show is on the output named `name` from now on, whatever the start
  // window's configure says; false where no output has that name.
  bool chooseOutput(const std::string& name);
  // The outputs' names, in the order the compositor told them.
  std::vector<std::string> outputNames() const;
  // The compositor said that the start window or the bar is on `output`:
  // the show is there. Where that changes the facts, outputChanged runs.
  void enteredOutput(wl_output* output);

  wl_display* display() { return display_; }
  wl_compositor* compositor() { return compositor_; }
  wl_shm* shm() { return shm_; }
  zwlr_layer_shell_v1* layerShell() { return layerShell_; }
  xdg_wm_base* xdgShell() { return xdgShell_; }
  zxdg_decoration_manager_v1* decorations() { return decorations_; }  // nullptr where not offered
  wl_output* outputObject();                                          // the show's output
  wp_viewporter* viewporter() { return viewporter_; }                 // nullptr where not offered

  void setInput(InputSink* sink) { input_ = sink; }
  // `changed` runs, while events are dispatched, each time the compositor
  // has told all of a change of its output (a mode, a scale).
  void onOutputChanged(std::function<void()> changed) { outputChanged_ = std::move(changed); }
  // `removed` runs, while events are dispatched, when the compositor takes
  // an output away, told whether the show was on it (it is then on the
  // first output that remains, if one does); `added` once an output that
  // came after the start has told all of itself.
  void onOutputsChanged(std::function<void(bool shownOnIt)> removed, std::function<void()> added) {
    outputRemoved_ = std::move(removed);
    outputAdded_ = std::move(added);
  }
  bool hasOutputs() const { return !outputs_.empty(); }

  // Sends what is queued and waits for the compositor's answer, the events
  // before it dispatched. False once the connection is lost, and where the
  // answer has not come within kAnswerWithin or the wait was interrupted
  // (the connection then stays usable).
  bool roundtrip();
  // The connection's file descriptor, readable when events have come.
  int fd() const;
  // Reads what has come, without waiting, and dispatches it. False once
  // the connection is lost.
  bool readAndDispatch();
  // Sends what is queued; what the socket cannot take yet (a compositor
  // that does not read: stopped, or swapping) waits for the next flush, and
  // meanwhile nothing more may be queued (canSend). False once the
  // connection is lost.
  bool flush();
  // Whether requests may be queued now: nothing is left over from the last
  // flush, which is tried again. libwayland keeps what the socket cannot
  // take in a buffer of its own and ends the connection where that fills:
  // a compositor stopped for seconds would see it fill at 20 commits a
  // second.
  bool canSend();

 private:
  CompositorConnection(wl_display* display, int interrupt)
      : display_(display), interrupt_(interrupt) {}
  // The globals and the output learnt on a new `display`; nullptr, with
  // `why` said, where the compositor does not tell them.
  static std::unique_ptr<CompositorConnection> learn(wl_display* display, std::string* why,
                                                     int interrupt);
  static void global(void* data, wl_registry*, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  void bindSeat(std::uint32_t name, std::uint32_t version);
  struct Output;
  // xdg-output's facts of `output`, asked for.
  void watchXdg(Output& output);
  // The proxies of `output` given up.
  void letGo(Output& output);
  // The output of the registry's global `name` went away, if it is one.
  void removeOutput(std::uint32_t name);
  // Sends what is queued, reads what comes within `ms` milliseconds (0:
  // what has come) and dispatches it; the interrupt readable or nothing
  // within the time is said so.
  enum class Read { Dispatched, TimedOut, Interrupted, Lost };
  Read readWithin(int ms);

  wl_display* display_;
  int interrupt_;
  bool answered_ = true;  // the last roundtrip was answered
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  int layerShellVersion_ = 0;
  xdg_wm_base* xdgShell_ = nullptr;  // answers the compositor's pings
  zxdg_decoration_manager_v1* decorations_ = nullptr;
  // Every output, in the order the compositor told them; the show is on
  // outputs_[shownOn_].
  struct Output {
    CompositorConnection* connection = nullptr;
    std::uint32_t global = 0;  // its name in the registry
    bool told = false;         // it has told all of itself once
    wl_output* object = nullptr;
    zxdg_output_v1* xdg = nullptr;
    OutputDescription facts;
    std::string name;
  };
  std::vector<std::unique_ptr<Output>> outputs_;
  std::size_t shownOn_ = 0;
  bool chosen_ = false;  // by chooseOutput
  zxdg_output_manager_v1* xdgOutputs_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  OutputDescription facts_;  // what is not one output's: the start configure, viewports
  InputSink* input_ = nullptr;
  std::function<void()> outputChanged_;
  std::function<void(bool)> outputRemoved_;
  std::function<void()> outputAdded_;
  bool learnt_ = false;  // open() has learnt the globals
  xkb_context* xkb_ = nullptr;
  xkb_state* keys_ = nullptr;  // the keymap's, once the compositor has sent it
  wl_surface* pointerSurface_ = nullptr;
  bool backlog_ = false;  // the last flush left requests unsent

  friend struct Listeners;
};

}  // namespace wayland
