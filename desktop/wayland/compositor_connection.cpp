/*
 * Connects to a Wayland compositor, binds the globals it offers, keeps the facts of its outputs
 * and passes pointer and keyboard events on. Opening ends in learn(), which goes back and forth
 * with the compositor until globals, outputs and seat have told what they are. From then on
 * readAndDispatch() reads the socket, and the listeners run inside it, changing the connection's
 * state and calling its callbacks. The outputs sit in one list beside the index of the one shown,
 * and whatever changes the list has to keep that index in step.
 */
#include "wayland/compositor_connection.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wayland {

// The listeners, as tables of plain functions: the compositor calls them
// while events are dispatched, with the CompositorConnection as their data.
struct Listeners {
  static CompositorConnection& of(void* data) { return *static_cast<CompositorConnection*>(data); }

  // The output listeners carry the Output instead, whose `connection` leads back to the owner.
  // Each Output is allocated on its own, so this address holds while the list grows or shrinks.
  static CompositorConnection::Output& outputOf(void* data) {
    return *static_cast<CompositorConnection::Output*>(data);
  }
  // Both wl_output and xdg-output end a batch of facts with done, and both come here, so one
  // change may be told twice. An output whose first done comes while learn() still runs is part of
  // the starting set and is not reported as added.
  static void told(void* data) {
    CompositorConnection::Output& o = outputOf(data);
    CompositorConnection& c = *o.connection;
    const bool first = !o.told;
    o.told = true;
    if (c.outputChanged_) c.outputChanged_();
    if (first && c.learnt_ && c.outputAdded_) c.outputAdded_();
  }

  static wl_output_listener output() {
    wl_output_listener l{};
    l.geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {};
    l.mode = [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
      // A compositor may list modes the output merely supports; the flag marks the one in use.
      if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) outputOf(data).facts.mode = QSize(width, height);
    };
    l.done = [](void* data, wl_output*) { told(data); };
    l.scale = [](void* data, wl_output*, int32_t factor) { outputOf(data).facts.scale = factor; };
    // xdg-output's name, where it tells one, is taken as well: the same.
    l.name = [](void* data, wl_output*, const char* name) { outputOf(data).name = name; };
    l.description = [](void*, wl_output*, const char*) {};
    return l;
  }

  static zxdg_output_v1_listener xdgOutput() {
    zxdg_output_v1_listener l{};
    l.logical_position = [](void*, zxdg_output_v1*, int32_t, int32_t) {};
    l.logical_size = [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
      outputOf(data).facts.logical = QSize(width, height);
    };
    l.done = [](void* data, zxdg_output_v1*) { told(data); };
    l.name = [](void* data, zxdg_output_v1*, const char* name) { outputOf(data).name = name; };
    l.description = [](void*, zxdg_output_v1*, const char*) {};
    return l;
  }

  static wl_seat_listener seat() {
    wl_seat_listener l{};
    l.capabilities = [](void* data, wl_seat* seat, uint32_t caps) {
      // A device that comes and goes (a virtual one, a pointer plugged in
      // again) leaves the old objects inert: new ones are asked for.
      CompositorConnection& c = of(data);
      if ((caps & WL_SEAT_CAPABILITY_POINTER) == 0 && c.pointer_ != nullptr) {
        wl_pointer_destroy(c.pointer_);
        c.pointer_ = nullptr;
        // A destroyed pointer gets no leave event, so the surface it was over is forgotten here.
        c.pointerSurface_ = nullptr;
      }
      if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) == 0 && c.keyboard_ != nullptr) {
        wl_keyboard_destroy(c.keyboard_);
        c.keyboard_ = nullptr;
      }
      // Capabilities are sent as a whole set at each change, so a pointer already held must not be
      // asked for a second time.
      if ((caps & WL_SEAT_CAPABILITY_POINTER) != 0 && c.pointer_ == nullptr) {
        c.pointer_ = wl_seat_get_pointer(seat);
        // libwayland keeps the address of the table, not a copy, so the table has to outlive the
        // pointer object.
        static const wl_pointer_listener listener = pointer();
        wl_pointer_add_listener(c.pointer_, &listener, data);
      }
      if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && c.keyboard_ == nullptr) {
        c.keyboard_ = wl_seat_get_keyboard(seat);
        static const wl_keyboard_listener listener = keyboard();
        wl_keyboard_add_listener(c.keyboard_, &listener, data);
      }
    };
    l.name = [](void*, wl_seat*, const char*) {};
    return l;
  }

  static wl_pointer_listener pointer() {
    wl_pointer_listener l{};
    l.enter = [](void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x,
                 wl_fixed_t y) {
      CompositorConnection& c = of(data);
      // Motion events do not name their surface; the one entered is kept for them until the
      // pointer leaves. Coordinates come in 1/256ths, so a raw 384 is 1.5.
      c.pointerSurface_ = surface;
      if (c.input_ != nullptr)
        c.input_->pointerAt(surface, {wl_fixed_to_double(x), wl_fixed_to_double(y)});
    };
    l.leave = [](void* data, wl_pointer*, uint32_t, wl_surface*) {
      CompositorConnection& c = of(data);
      c.pointerSurface_ = nullptr;
      if (c.input_ != nullptr) c.input_->pointerLeft();
    };
    l.motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
      CompositorConnection& c = of(data);
      if (c.input_ != nullptr && c.pointerSurface_ != nullptr)
        c.input_->pointerAt(c.pointerSurface_, {wl_fixed_to_double(x), wl_fixed_to_double(y)});
    };
    l.button = [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
      CompositorConnection& c = of(data);
      if (c.input_ != nullptr)
        c.input_->pointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    };
    // The empty handlers have to stay: libwayland aborts the program when an event arrives whose
    // table entry is null.
    l.axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {};
    l.frame = [](void*, wl_pointer*) {};
    l.axis_source = [](void*, wl_pointer*, uint32_t) {};
    l.axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {};
    l.axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {};
    return l;
  }

  static wl_keyboard_listener keyboard() {
    wl_keyboard_listener l{};
    // Keys are told by their codes in the keymap the compositor sends
    // (a virtual keyboard's own codes differ from a real one's).
    l.keymap = [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
      CompositorConnection& c = of(data);
      // A format other than XKB text is treated like a failed mapping, so both leave through the
      // same return below.
      void* text = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1
                       ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                       : MAP_FAILED;
      // The descriptor is this client's to close whatever the format, and a mapping stays valid
      // without it.
      close(fd);
      if (text == MAP_FAILED) return;
      // The size sent counts the closing NUL; strnlen leaves it out and never reads past the
      // mapping.
      xkb_keymap* keymap = xkb_keymap_new_from_buffer(
          c.xkb_, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
          XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
      munmap(text, size);
      // A keymap that does not compile leaves the previous key state in use.
      if (keymap == nullptr) return;
      if (c.keys_ != nullptr) xkb_state_unref(c.keys_);
      c.keys_ = xkb_state_new(keymap);
      // The state holds its own reference to the keymap, so this one can go.
      xkb_keymap_unref(keymap);
    };
    l.enter = [](void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
      CompositorConnection& c = of(data);
      if (c.input_ != nullptr) c.input_->keyboardEntered(surface);
    };
    l.leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {};
    l.key = [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
      CompositorConnection& c = of(data);
      // Without a keymap a code has no symbol, so keys are dropped until one has been taken.
      if (c.input_ == nullptr || c.keys_ == nullptr) return;
      // XKB keycodes lie 8 above the evdev codes that the compositor sends: key 1 is looked up as
      // 9.
      constexpr uint32_t kEvdevToXkb = 8;
      c.input_->key(xkb_state_key_get_one_sym(c.keys_, key + kEvdevToXkb),
                    state == WL_KEYBOARD_KEY_STATE_PRESSED);
    };
    // Key presses are not fed into the XKB state; Shift and the like reach it through these masks
    // alone. Leaving this out would give every key its unshifted symbol. The group goes in as the
    // locked layout, with the depressed and latched layouts at 0.
    l.modifiers = [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                     uint32_t locked, uint32_t group) {
      CompositorConnection& c = of(data);
      if (c.keys_ != nullptr)
        xkb_state_update_mask(c.keys_, depressed, latched, locked, 0, 0, group);
    };
    l.repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {};
    return l;
  }
};

namespace {

// What libwayland last said, which it would write to stderr: kept for the
// program's own one line. Its messages can come from either thread.
std::mutex logged;
// Read and written with `logged` held.
std::string lastLogged;

// Keeps one message at a time, cut at 255 characters, in a form that fits inside a longer
// sentence: "error: no such object.\n" becomes "no such object".
extern "C" void keepLog(const char* format, va_list args) {
  char line[256];
  std::vsnprintf(line, sizeof line, format, args);
  const std::lock_guard held(logged);
  lastLogged = line;
  while (!lastLogged.empty() && (lastLogged.back() == '\n' || lastLogged.back() == '.'))
    lastLogged.pop_back();
  if (lastLogged.starts_with("error: ")) lastLogged.erase(0, 7);
}

}  // namespace

// Returns null with `*why` filled in on failure. `interrupt` is a descriptor polled beside the
// connection, so that a wait can be cut short; a negative one means none.
std::unique_ptr<CompositorConnection> CompositorConnection::open(std::string* why, int interrupt) {
  wl_log_set_handler_client(keepLog);
  // Cleared so that the fallback text below does not report an error left by some earlier call.
  errno = 0;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    const std::lock_guard held(logged);
    *why = "cannot connect to the Wayland compositor: " +
           (lastLogged.empty() ? std::string(std::strerror(errno)) : lastLogged);
    return nullptr;
  }
  return learn(display, why, interrupt);
}

// Takes over `fd`, which is closed with the display, on failure too. There is no interrupt here,
// so the waits in learn() end by an answer, a loss or the deadline.
std::unique_ptr<CompositorConnection> CompositorConnection::openOn(int fd, std::string* why) {
  wl_log_set_handler_client(keepLog);
  wl_display* display = wl_display_connect_to_fd(fd);
  if (display == nullptr) {  // fd closed with it
    *why = "cannot connect to the Wayland compositor: " + std::string(std::strerror(errno));
    return nullptr;
  }
  return learn(display, why, -1);
}

std::unique_ptr<CompositorConnection> CompositorConnection::learn(wl_display* display,
                                                                  std::string* why, int interrupt) {
  // The object owns the display from here on, so each failing return below disconnects it through
  // the destructor.
  std::unique_ptr<CompositorConnection> c(new CompositorConnection(display, interrupt));
  c->xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  c->registry_ = wl_display_get_registry(display);
  static const wl_registry_listener registry = {
      &CompositorConnection::global, [](void* data, wl_registry*, uint32_t name) {
        static_cast<CompositorConnection*>(data)->removeOutput(name);
      }};
  wl_registry_add_listener(c->registry_, &registry, c.get());
  // The globals, then what the output and the seat tell once bound.
  const auto unanswered = [&c] {
    // roundtrip() also sets answered_ when the connection is lost, which tells a compositor that
    // went away from a silent one.
    return c->answered_ ? std::string("went away") : "did not answer within 5 s";
  };
  // Requests are handled in order. The first round ends once the globals are announced, and
  // global() has bound them by then; the second ends once the bound objects have sent their first
  // events.
  if (!c->roundtrip() || !c->roundtrip()) {
    *why = "the Wayland compositor " + unanswered() + " when asked what it offers";
    return nullptr;
  }
  // Done after the rounds above because the manager may be announced after the outputs it
  // describes. The extra round brings in the logical sizes.
  if (c->xdgOutputs_ != nullptr && !c->outputs_.empty()) {
    for (const std::unique_ptr<Output>& o : c->outputs_) c->watchXdg(*o);
    if (!c->roundtrip()) {
      *why = "the Wayland compositor " + unanswered() + " when asked of its output";
      return nullptr;
    }
  }
  c->learnt_ = true;
  return c;
}

// Needs xdgOutputs_ bound, and is meant for one call per output: a second would overwrite the
// pointer that letGo() destroys.
void CompositorConnection::watchXdg(Output& output) {
  output.xdg = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, output.object);
  static const zxdg_output_v1_listener listener = Listeners::xdgOutput();
  zxdg_output_v1_add_listener(output.xdg, &listener, &output);
}

// The pointers are left as they were, so the Output has to be dropped right after, as both callers
// do. The xdg object goes before the output it describes.
void CompositorConnection::letGo(Output& output) {
  if (output.xdg != nullptr) zxdg_output_v1_destroy(output.xdg);
  // Bound at version 3 and later, it is released: the compositor may then
  // free its side of a removed output at once.
  if (wl_output_get_version(output.object) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output.object);
  } else {
    wl_output_destroy(output.object);
  }
}

// The registry gives just the number of the global that went, whatever its kind, so it is compared
// with the numbers kept at binding.
void CompositorConnection::removeOutput(std::uint32_t name) {
  const auto gone =
      std::find_if(outputs_.begin(), outputs_.end(),
                   [name](const std::unique_ptr<Output>& o) { return o->global == name; });
  if (gone == outputs_.end()) return;  // another global
  const auto index = static_cast<std::size_t>(gone - outputs_.begin());
  const bool shown = index == shownOn_;
  letGo(**gone);
  outputs_.erase(gone);
  // Losing the shown output falls back to the first and lifts the choice by name, so
  // setStartConfigured() may pick again. Losing one ahead of it moves the index along: with A, B,
  // C and C shown at 2, removing B leaves C at 1.
  if (shown) {
    shownOn_ = 0;
    chosen_ = false;
  } else if (index < shownOn_) {
    --shownOn_;
  }
  // Called once list and index agree again, so the callback can already ask for the output now
  // shown.
  if (outputRemoved_) outputRemoved_(shown);
}

// Runs for each global at start and for later ones. Apart from outputs, the first of a kind is
// bound and further ones are ignored. A version is the lower of what is offered and what the code
// handles, since asking for more than is offered is a protocol error: with a cap of 4, an offer of
// 6 binds 4 and an offer of 3 binds 3.
void CompositorConnection::global(void* data, wl_registry* registry, uint32_t name,
                                  const char* interface, uint32_t version) {
  CompositorConnection& c = *static_cast<CompositorConnection*>(data);
  const auto is = [interface](const wl_interface& i) {
    return std::strcmp(interface, i.name) == 0;
  };
  if (is(wl_compositor_interface) && c.compositor_ == nullptr) {
    c.compositor_ = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
  } else if (is(wl_shm_interface) && c.shm_ == nullptr) {
    c.shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (is(zwlr_layer_shell_v1_interface) && c.layerShell_ == nullptr) {
    // Version 3 has all the program asks (its destroy request among them).
    c.layerShellVersion_ = static_cast<int>(std::min(version, 3u));
    c.layerShell_ = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, c.layerShellVersion_));
  } else if (is(xdg_wm_base_interface) && c.xdgShell_ == nullptr) {
    // Version 2 at most: the later ones send events this program has no use for.
    c.xdgShell_ = static_cast<xdg_wm_base*>(
        wl_registry_bind(registry, name, &xdg_wm_base_interface, std::min(version, 2u)));
    // A compositor may take a client that leaves pings unanswered for hung.
    static const xdg_wm_base_listener pings = {
        [](void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }};
    xdg_wm_base_add_listener(c.xdgShell_, &pings, &c);
  } else if (is(zxdg_decoration_manager_v1_interface) && c.decorations_ == nullptr) {
    c.decorations_ = static_cast<zxdg_decoration_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
  } else if (is(wl_output_interface)) {
    auto& o = *c.outputs_.emplace_back(std::make_unique<Output>());
    o.connection = &c;
    o.global = name;
    o.object = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
    static const wl_output_listener listener = Listeners::output();
    wl_output_add_listener(o.object, &listener, &o);
    // One plugged in later: its logical size too (at start, once every
    // global is known).
    if (c.learnt_ && c.xdgOutputs_ != nullptr) c.watchXdg(o);
  } else if (is(zxdg_output_manager_v1_interface) && c.xdgOutputs_ == nullptr) {
    // Below version 3 xdg-output closes its facts with a done of its own, which the xdgOutput()
    // table waits for.
    c.xdgOutputs_ = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 2u)));
  } else if (is(wp_viewporter_interface) && c.viewporter_ == nullptr) {
    c.viewporter_ =
        static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    // This holds for the whole compositor, so it is kept in facts_ and not with an output.
    c.facts_.viewports = true;
  } else if (is(wl_seat_interface) && c.seat_ == nullptr) {
    c.bindSeat(name, version);
  }
}

// The pointer and keyboard inherit the seat's version, and their tables have an entry for each
// event up to version 5. Raising the cap means adding handlers first.
void CompositorConnection::bindSeat(uint32_t name, uint32_t version) {
  seat_ = static_cast<wl_seat*>(
      wl_registry_bind(registry_, name, &wl_seat_interface, std::min(version, 5u)));
  static const wl_seat_listener listener = Listeners::seat();
  wl_seat_add_listener(seat_, &listener, this);
}

// Also runs for a connection that failed halfway through learn(), hence the null checks. Objects
// go before the globals they came from, and the display goes last.
CompositorConnection::~CompositorConnection() {
  if (keys_ != nullptr) xkb_state_unref(keys_);
  if (xkb_ != nullptr) xkb_context_unref(xkb_);
  if (pointer_ != nullptr) wl_pointer_destroy(pointer_);
  if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  for (const std::unique_ptr<Output>& o : outputs_) letGo(*o);
  if (xdgOutputs_ != nullptr) zxdg_output_manager_v1_destroy(xdgOutputs_);
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (layerShell_ != nullptr) zwlr_layer_shell_v1_destroy(layerShell_);
  if (decorations_ != nullptr) zxdg_decoration_manager_v1_destroy(decorations_);
  if (xdgShell_ != nullptr) xdg_wm_base_destroy(xdgShell_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  // The destroy requests are merely buffered so far, and disconnecting does not send them.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

// Joins what holds for the whole connection, such as viewports and the start size, with the mode,
// scale and logical size of the shown output. Without outputs those three keep the values in
// facts_.
OutputDescription CompositorConnection::output() const {
  OutputDescription facts = facts_;
  if (outputs_.empty()) return facts;
  const OutputDescription& shown = outputs_[shownOn_]->facts;
  facts.mode = shown.mode;
  facts.scale = shown.scale;
  facts.logical = shown.logical;
  return facts;
}

// Empty without an output, and also where the compositor has told no name.
std::string CompositorConnection::outputName() const {
  return outputs_.empty() ? std::string() : outputs_[shownOn_]->name;
}

// The connection keeps ownership; the pointer is good until that output is removed.
wl_output* CompositorConnection::outputObject() {
  return outputs_.empty() ? nullptr : outputs_[shownOn_]->object;
}

// The first output of that name wins, and chosen_ then keeps setStartConfigured() from picking
// another. An unknown name leaves the present choice alone. outputChanged_ is not called, so the
// caller acts on the result itself.
bool CompositorConnection::chooseOutput(const std::string& name) {
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    if (outputs_[i]->name != name) continue;
    shownOn_ = i;
    chosen_ = true;
    return true;
  }
  return false;
}

std::vector<std::string> CompositorConnection::outputNames() const {
  std::vector<std::string> names;
  for (const std::unique_ptr<Output>& o : outputs_) names.push_back(o->name);
  return names;
}

// The size is recorded even when a choice by name stands. Otherwise the facts are copied in list
// order, so the index that outputFor() returns fits outputs_.
void CompositorConnection::setStartConfigured(QSize size) {
  facts_.startConfigured = size;
  if (chosen_) return;
  std::vector<OutputDescription> facts;
  for (const std::unique_ptr<Output>& o : outputs_) facts.push_back(o->facts);
  shownOn_ = outputFor(facts, size);
}

// Follows the surface to the output it entered, even away from one chosen by name. An output
// already shown, or one not in the list, calls nothing.
void CompositorConnection::enteredOutput(wl_output* output) {
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    if (outputs_[i]->object != output || i == shownOn_) continue;
    shownOn_ = i;
    if (outputChanged_) outputChanged_();
  }
}

// Waits up to `ms` for events and runs their listeners. Once prepare_read has succeeded, the read
// must be ended by exactly one read_events or cancel_read, which is why each way out below has
// one.
CompositorConnection::Read CompositorConnection::readWithin(int ms) {
  // prepare_read refuses while events are still queued, so those are dispatched first.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return Read::Lost;
  }
  // Sent before the wait: the compositor cannot answer a request that still sits in the buffer.
  if (!flush()) {
    wl_display_cancel_read(display_);
    return Read::Lost;
  }
  pollfd p[2] = {{fd(), POLLIN, 0}, {interrupt_, POLLIN, 0}};
  const int n = poll(p, interrupt_ >= 0 ? 2 : 1, ms);
  // Stays so when a signal breaks off the poll (n below 0), which lets roundtrip() try again.
  Read read = Read::Dispatched;
  if (n > 0 && (p[0].revents & POLLIN) != 0) {
    // read_events ends the prepared read even when it fails, so nothing is cancelled here.
    if (wl_display_read_events(display_) < 0) return Read::Lost;
  } else {
    wl_display_cancel_read(display_);
    // Looked at only when there is nothing to read, so the last events of a closing compositor are
    // still taken.
    if ((p[0].revents & (POLLERR | POLLHUP)) != 0) return Read::Lost;
    // A signal's wake-up: the interrupt tells whether to stop.
    if (n == 0) read = Read::TimedOut;
    // Events from the compositor come first: with both descriptors ready, this call reports
    // Dispatched. The second entry's revents stays 0 when it is not polled.
    if (n > 0 && (p[1].revents & POLLIN) != 0) read = Read::Interrupted;
  }
  return wl_display_dispatch_pending(display_) >= 0 ? read : Read::Lost;
}

// True once the compositor has handled all that was sent before; false when the time runs out, the
// wait is interrupted or the connection is lost.
bool CompositorConnection::roundtrip() {
  // wl_display_roundtrip would wait for ever on a compositor that never
  // answers (a socket that accepts and is never read).
  bool done = false;
  wl_callback* sync = wl_display_sync(display_);
  static const wl_callback_listener listener = {
      [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
  wl_callback_add_listener(sync, &listener, &done);
  const auto deadline = std::chrono::steady_clock::now() + kAnswerWithin;
  Read read = Read::Dispatched;
  while (!done && read == Read::Dispatched) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of timing out early; past the deadline it
    // is 0. The deadline is fixed, so other events arriving do not extend the wait.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    read = readWithin(static_cast<int>(std::max<long>(0, left.count())));
  }
  answered_ = done || read == Read::Lost;
  // Destroyed even when unanswered: a late answer would write to `done`, which is gone after the
  // return.
  wl_callback_destroy(sync);
  return done && read != Read::Lost;
}

int CompositorConnection::fd() const {
  return wl_display_get_fd(display_);
}

// The closing flush sends what the listeners requested while they ran. False means the connection
// is lost; a timeout or an interrupt still counts as success.
bool CompositorConnection::readAndDispatch() {
  // Nothing may have come (at a tick, or after a spurious wake-up): a poll
  // of no time keeps the read from waiting.
  return readWithin(0) != Read::Lost && flush();
}

// A full socket (EAGAIN) is no failure: the rest stays in libwayland's buffer, and backlog_ marks
// that another flush is due. False means the connection is broken.
bool CompositorConnection::flush() {
  const bool sent = wl_display_flush(display_) >= 0;
  backlog_ = !sent && errno == EAGAIN;
  return sent || backlog_;
}

// Tries the backlog once more before answering. It speaks of a full socket only; a lost connection
// shows in the results of flush() and readAndDispatch().
bool CompositorConnection::canSend() {
  if (backlog_) flush();
  return !backlog_;
}

}  // namespace wayland
