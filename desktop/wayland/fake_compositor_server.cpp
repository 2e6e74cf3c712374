/*
 * Implements the compositor's side of the protocol as tables of request handlers. Most requests
 * only write pending values into the SurfaceState that the resource carries as user data;
 * Server::commit turns these into a Commit, appends it to the surface's record and, where asked
 * to, sends the first configure. A surface enters records and layers together, once it becomes a
 * layer surface or a toplevel, and its index there is what the tests use. offerGlobals has to run
 * before anything else, as it creates the display. All of it after that runs on the thread that
 * dispatches the display's event loop.
 */
#include "wayland/fake_compositor_server.h"

#include "viewporter-server-protocol.h"
#include "wlr-layer-shell-unstable-v1-server-protocol.h"
#include "xdg-shell-server-protocol.h"

namespace wayland {

namespace {

// The cast is unchecked: it holds for the surface, layer surface, xdg_surface, toplevel and
// viewport resources, which all carry the same SurfaceState, and not for globals or outputs, which
// carry other types.
FakeCompositor::SurfaceState& stateOf(wl_resource* resource) {
  return *static_cast<FakeCompositor::SurfaceState*>(wl_resource_get_user_data(resource));
}

// The requests a test does not look at.
void destroyResource(wl_client*, wl_resource* resource) {
  wl_resource_destroy(resource);
}
// Also stands in for wl_surface's damage request, which has the same signature. Damage told in
// surface coordinates is therefore dropped, and only damage_buffer is recorded.
void ignoreRegionRect(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
void ignoreRegion(wl_client*, wl_resource*, wl_resource*) {}

// This table and those below are filled by position, in the order in which the protocol declares
// the requests. An entry moved to a slot of the same signature still compiles and answers the
// wrong request.
const struct wl_region_interface kRegion = {destroyResource, ignoreRegionRect, ignoreRegionRect};

const struct wl_surface_interface kSurface = {
    destroyResource,
    [](wl_client*, wl_resource* resource, wl_resource* buffer, int32_t, int32_t) {
      auto& s = stateOf(resource);
      s.pendingBuffer = buffer;
      // Kept apart from the buffer, because attaching null is a request of its own (it unmaps the
      // surface) and differs from a commit with no attach at all.
      s.attached = true;
    },
    ignoreRegionRect,
    [](wl_client* client, wl_resource*, uint32_t id) {
      // Frame callbacks are answered at once: this compositor draws nothing.
      wl_resource* done = wl_resource_create(client, &wl_callback_interface, 1, id);
      wl_callback_send_done(done, 0);
      wl_resource_destroy(done);
    },
    ignoreRegion,
    ignoreRegion,
    [](wl_client*, wl_resource* resource) { stateOf(resource).server->commit(stateOf(resource)); },
    [](wl_client*, wl_resource*, int32_t) {},
    [](wl_client*, wl_resource* resource, int32_t scale) {
      stateOf(resource).pendingScale = scale;
    },
    [](wl_client*, wl_resource* resource, int32_t x, int32_t y, int32_t width, int32_t height) {
      // Adds up over several requests until the next commit takes it.
      stateOf(resource).pendingDamage += QRect(x, y, width, height);
    },
    [](wl_client*, wl_resource*, int32_t, int32_t) {},
};

const struct wl_compositor_interface kCompositor = {
    [](wl_client* client, wl_resource* resource, uint32_t id) {
      auto* server = static_cast<FakeCompositor::Server*>(wl_resource_get_user_data(resource));
      // Held by pointer, so that the address given to the resources stays good while the list
      // grows. The state outlives its wl_surface, whose destroy handler only clears the pointer to
      // it.
      auto& s = *server->states.emplace_back(std::make_unique<FakeCompositor::SurfaceState>());
      s.server = server;
      s.surface =
          wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
      wl_resource_set_implementation(s.surface, &kSurface, &s,
                                     [](wl_resource* r) { stateOf(r).surface = nullptr; });
    },
    [](wl_client* client, wl_resource* resource, uint32_t id) {
      wl_resource* region =
          wl_resource_create(client, &wl_region_interface, wl_resource_get_version(resource), id);
      wl_resource_set_implementation(region, &kRegion, nullptr, nullptr);
    },
};

const struct zwlr_layer_surface_v1_interface kLayerSurface = {
    [](wl_client*, wl_resource* r, uint32_t width, uint32_t height) {
      stateOf(r).pendingLayer.size = QSize(static_cast<int>(width), static_cast<int>(height));
    },
    [](wl_client*, wl_resource* r, uint32_t anchor) { stateOf(r).pendingLayer.anchor = anchor; },
    [](wl_client*, wl_resource*, int32_t) {},
    [](wl_client*, wl_resource* r, int32_t top, int32_t, int32_t, int32_t left) {
      auto& s = stateOf(r);
      s.pendingLayer.top = top;
      s.pendingLayer.left = left;
      // Counted when the request is heard, not at the commit, so margins that a later request
      // overwrites before the commit count too.
      ++s.server->records[s.record].marginRequests;
    },
    [](wl_client*, wl_resource*, uint32_t) {},
    [](wl_client*, wl_resource*, wl_resource*) {},
    [](wl_client*, wl_resource* r, uint32_t serial) {
      auto& s = stateOf(r);
      // Any serial opens the way for buffers. It is recorded rather than compared with the one
      // sent, which leaves the comparison to the test.
      s.acked = true;
      s.server->records[s.record].acked.push_back(serial);
    },
    destroyResource,
    [](wl_client*, wl_resource*, uint32_t) {},
};

const struct zwlr_layer_shell_v1_interface kLayerShell = {
    [](wl_client* client, wl_resource* resource, uint32_t id, wl_resource* surface,
       wl_resource* output, uint32_t layer, const char* name) {
      auto& s = stateOf(surface);
      FakeCompositor::Server& server = *s.server;
      s.layer = wl_resource_create(client, &zwlr_layer_surface_v1_interface,
                                   wl_resource_get_version(resource), id);
      wl_resource_set_implementation(s.layer, &kLayerSurface, &s,
                                     [](wl_resource* r) { stateOf(r).layer = nullptr; });
      // The index that the record pushed below will have: with two records present, the new one is
      // 2. layers grows in the same step, so one index finds the surface in both lists. Neither
      // entry is removed when the layer surface is destroyed, which keeps later indices valid.
      s.record = server.records.size();
      // A null output leaves the choice to the compositor. Where there is no output to choose, the
      // record's output name stays empty.
      s.output = output != nullptr
                     ? static_cast<FakeCompositor::Output*>(wl_resource_get_user_data(output))
                     : server.firstOutput();
      FakeCompositor::Surface record;
      record.name = name;
      if (s.output != nullptr) record.output = s.output->name;
      record.layer = layer;
      server.records.push_back(record);
      server.layers.push_back(&s);
    },
    destroyResource,
};

const struct wp_viewport_interface kViewport = {
    destroyResource,
    [](wl_client*, wl_resource*, wl_fixed_t, wl_fixed_t, wl_fixed_t, wl_fixed_t) {},
    [](wl_client*, wl_resource* r, int32_t width, int32_t height) {
      auto* s = static_cast<FakeCompositor::SurfaceState*>(wl_resource_get_user_data(r));
      // Pending like the size and the margins, so the destination shows up in the next commit's
      // layer state. By the protocol, -1 -1 unsets it.
      s->pendingLayer.viewport = QSize(width, height);
    },
};

const struct wp_viewporter_interface kViewporter = {
    destroyResource,
    [](wl_client* client, wl_resource* resource, uint32_t id, wl_resource* surface) {
      wl_resource* viewport =
          wl_resource_create(client, &wp_viewport_interface, wl_resource_get_version(resource), id);
      wl_resource_set_implementation(viewport, &kViewport, &stateOf(surface), nullptr);
    },
};

const struct wl_output_interface kOutput = {destroyResource};

// Refers into the records vector, so the reference holds only until the next surface is recorded.
// What is written through it (title, app id, minimum size) counts at once, without a commit.
FakeCompositor::Surface& recordOf(wl_resource* r) {
  FakeCompositor::SurfaceState& s = stateOf(r);
  return s.server->records[s.record];
}

// set_max_size is ignored and set_min_size recorded. Their signatures are the same, so only their
// order here tells them apart.
const struct xdg_toplevel_interface kToplevel = {
    destroyResource,
    [](wl_client*, wl_resource*, wl_resource*) {},
    [](wl_client*, wl_resource* r, const char* title) { recordOf(r).name = title; },
    [](wl_client*, wl_resource* r, const char* id) { recordOf(r).appId = id; },
    [](wl_client*, wl_resource*, wl_resource*, uint32_t, int32_t, int32_t) {},
    [](wl_client*, wl_resource*, wl_resource*, uint32_t) {},
    [](wl_client*, wl_resource*, wl_resource*, uint32_t, uint32_t) {},
    [](wl_client*, wl_resource*, int32_t, int32_t) {},
    [](wl_client*, wl_resource* r, int32_t width, int32_t height) {
      recordOf(r).minSize = QSize(width, height);
    },
    [](wl_client*, wl_resource*) {},
    [](wl_client*, wl_resource*) {},
    [](wl_client*, wl_resource*, wl_resource*) {},
    [](wl_client*, wl_resource*) {},
    [](wl_client*, wl_resource*) {},
};

const struct xdg_surface_interface kXdgSurface = {
    destroyResource,
    [](wl_client* client, wl_resource* resource, uint32_t id) {
      auto& s = stateOf(resource);
      s.toplevel = wl_resource_create(client, &xdg_toplevel_interface,
                                      wl_resource_get_version(resource), id);
      wl_resource_set_implementation(s.toplevel, &kToplevel, &s,
                                     [](wl_resource* r) { stateOf(r).toplevel = nullptr; });
      // The record is made here and not when the xdg_surface is created, since only now is the
      // surface known to be a toplevel. Its name stays empty until set_title, and its output name
      // is never filled in.
      s.record = s.server->records.size();
      FakeCompositor::Surface record;
      record.toplevel = true;
      s.server->records.push_back(record);
      s.server->layers.push_back(&s);
    },
    [](wl_client*, wl_resource*, uint32_t, wl_resource*, wl_resource*) {},
    [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
    [](wl_client*, wl_resource* r, uint32_t serial) {
      auto& s = stateOf(r);
      s.acked = true;
      s.server->records[s.record].acked.push_back(serial);
    },
};

const struct xdg_wm_base_interface kXdgShell = {
    destroyResource,
    [](wl_client*, wl_resource*, uint32_t) {},
    [](wl_client* client, wl_resource* resource, uint32_t id, wl_resource* surface) {
      auto& s = stateOf(surface);
      // Kept beside the toplevel because the serial of a configure, and the error for a buffer
      // that comes too early, are sent on the xdg_surface.
      s.xdgSurface =
          wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(resource), id);
      wl_resource_set_implementation(s.xdgSurface, &kXdgSurface, &s,
                                     [](wl_resource* r) { stateOf(r).xdgSurface = nullptr; });
    },
    [](wl_client*, wl_resource*, uint32_t) {},
};

}  // namespace

void FakeCompositor::Server::keep(wl_resource* buffer) {
  const std::uint32_t id = wl_resource_get_id(buffer);
  // A live buffer attached again keeps its one listener. An id whose buffer is gone may have been
  // given to a new buffer, so that entry is replaced.
  if (const auto found = buffers.find(id); found != buffers.end() && !found->second.gone->gone)
    return;
  // On the heap, because the buffer's destroy signal links to the listener by address, which must
  // not change when the entry is moved into the map.
  auto gone = std::make_unique<Kept::Gone>();
  gone->listener.notify = [](wl_listener* listener, void*) {
    reinterpret_cast<Kept::Gone*>(listener)->gone = true;  // its first member
  };
  wl_resource_add_destroy_listener(buffer, &gone->listener);
  buffers[id] = {buffer, std::move(gone)};
}

QImage FakeCompositor::Server::read(wl_resource* buffer) {
  wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
  // A buffer that is not shared memory has no pixels to read here and gives a null image.
  if (shm == nullptr) return {};
  // Between begin and end, libwayland handles the fault raised where the client has shrunk the
  // memory behind the buffer, which would otherwise end the process.
  wl_shm_buffer_begin_access(shm);
  const QImage pixels(static_cast<const uchar*>(wl_shm_buffer_get_data(shm)),
                      wl_shm_buffer_get_width(shm), wl_shm_buffer_get_height(shm),
                      wl_shm_buffer_get_stride(shm), QImage::Format_ARGB32_Premultiplied);
  // The image above only wraps the client's memory. The deep copy keeps the pixels as they are
  // now, whatever the client draws there later.
  QImage copy = pixels.copy();
  wl_shm_buffer_end_access(shm);
  return copy;
}

void FakeCompositor::SurfaceState::configure(QSize size) {
  // Set for a test's own configure as well, after which the first commit no longer sends an
  // automatic one.
  configured = true;
  if (toplevel != nullptr) {
    wl_array states;
    wl_array_init(&states);
    xdg_toplevel_send_configure(toplevel, size.width(), size.height(), &states);
    wl_array_release(&states);
    // The toplevel's event carries the size; this one completes the set and carries the serial to
    // be acknowledged. The counter is shared by the server's surfaces, so no two configures have
    // the same serial.
    xdg_surface_send_configure(xdgSurface, ++server->serial);
    return;
  }
  zwlr_layer_surface_v1_send_configure(layer, ++server->serial,
                                       static_cast<std::uint32_t>(size.width()),
                                       static_cast<std::uint32_t>(size.height()));
}

void FakeCompositor::Server::commit(SurfaceState& s) {
  // The order expected is a commit without a buffer, the configure, its acknowledgement and only
  // then a buffer. A null buffer passes at any time. A posted error is fatal to the client's
  // connection, and the commit is not recorded.
  if (s.recorded() && s.attached && s.pendingBuffer != nullptr && !s.acked) {
    // As the protocol has it: a layer surface or a toplevel shows nothing
    // before its first configure is acknowledged.
    if (s.layer != nullptr) {
      wl_resource_post_error(s.layer, ZWLR_LAYER_SURFACE_V1_ERROR_INVALID_SURFACE_STATE,
                             "a buffer attached before the first configure");
    } else {
      wl_resource_post_error(s.xdgSurface, XDG_SURFACE_ERROR_UNCONFIGURED_BUFFER,
                             "a buffer attached before the first configure");
    }
    return;
  }
  Commit c;
  // Damage belongs to one commit and is emptied here. Scale and layer state stay pending, so a
  // margin set once appears in each later commit until it is changed.
  c.damage = std::exchange(s.pendingDamage, QRegion());
  s.scale = s.pendingScale;
  c.bufferScale = s.scale;
  c.layer = s.pendingLayer;
  // Without an attach the commit has buffer 0 and is not marked unmapped, and the buffer shown
  // before stays the shown one.
  if (s.attached) {
    s.attached = false;
    if (s.pendingBuffer == nullptr) {
      c.unmapped = true;
    } else {
      keep(s.pendingBuffer);
      c.buffer = wl_resource_get_id(s.pendingBuffer);
      c.pixels = read(s.pendingBuffer);
    }
    const std::uint32_t now = c.buffer;
    // With buffer 5 shown, committing 7 releases 5, while committing 5 again releases nothing.
    // Unmapping makes the new id 0 and so releases 5 too.
    if (autoRelease && s.shownBuffer != 0 && s.shownBuffer != now) {
      const auto shown = buffers.find(s.shownBuffer);
      if (shown != buffers.end() && !shown->second.gone->gone)
        wl_buffer_send_release(shown->second.resource);
    }
    // Kept up to date with autoRelease off as well, so that switching it on later works from the
    // next replacement.
    s.shownBuffer = now;
  }
  if (!s.recorded()) return;
  records[s.record].commits.push_back(c);
  // Only the first recorded commit gets here with configured unset; later sizes come from the
  // test's configure.
  if (!autoConfigure || s.configured) return;
  if (s.toplevel != nullptr) {
    s.configure(toplevelSize);
    return;
  }
  // At the size asked, the output's logical size where 0.
  const QSize logical = s.output != nullptr ? s.output->mode / s.output->scale : QSize(1, 1);
  const QSize asked = s.pendingLayer.size;
  // Width and height are filled in separately: on a 1920x1080 output at scale 2, a request for
  // 0x32 is configured at 960x32.
  s.configure({asked.width() > 0 ? asked.width() : logical.width(),
               asked.height() > 0 ? asked.height() : logical.height()});
}

// Sends the whole description each time, at the bind and after a change of mode. Scale and done
// exist from version 2 and name from version 4, so a client bound lower is not sent them. done
// comes last, as it tells the client that the set is complete.
void FakeCompositor::Output::tell(wl_resource* r) const {
  wl_output_send_geometry(r, 0, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "fake", "fake",
                          WL_OUTPUT_TRANSFORM_NORMAL);
  wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT, mode.width(), mode.height(), 60000);
  if (wl_resource_get_version(r) >= 2) wl_output_send_scale(r, scale);
  if (wl_resource_get_version(r) >= 4) wl_output_send_name(r, name.c_str());
  if (wl_resource_get_version(r) >= 2) wl_output_send_done(r);
}

void FakeCompositor::Server::addOutput(QSize mode, int scale, const std::string& name) {
  // Held by pointer: the global and each bound resource keep the output's address, which must
  // survive the list growing.
  auto& o = *outputs.emplace_back(std::make_unique<Output>());
  o.server = this;
  o.mode = mode;
  o.scale = scale;
  o.name = name;
  o.global = wl_global_create(
      display, &wl_output_interface, 4, &o,
      [](wl_client* client, void* data, uint32_t version, uint32_t id) {
        auto& output = *static_cast<Output*>(data);
        wl_resource* r =
            wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
        wl_resource_set_implementation(r, &kOutput, &output, [](wl_resource* resource) {
          auto& o = *static_cast<Output*>(wl_resource_get_user_data(resource));
          // Taken off the list when the client lets go of it, or setMode would send events to a
          // destroyed resource.
          std::erase(o.bound, resource);
        });
        output.bound.push_back(r);
        output.tell(r);
      });
}

void FakeCompositor::Server::offerGlobals(QSize mode, int scale) {
  display = wl_display_create();
  wl_display_init_shm(display);
  // The version is the highest a client may bind. At 4, damage_buffer is available, while the
  // offset request that ends kSurface, new in version 5, cannot be sent.
  wl_global_create(display, &wl_compositor_interface, 4, this,
                   [](wl_client* client, void* data, uint32_t version, uint32_t id) {
                     wl_resource* r = wl_resource_create(client, &wl_compositor_interface,
                                                         static_cast<int>(version), id);
                     wl_resource_set_implementation(r, &kCompositor, data, nullptr);
                   });
  wl_global_create(display, &zwlr_layer_shell_v1_interface, 3, this,
                   [](wl_client* client, void* data, uint32_t version, uint32_t id) {
                     wl_resource* r = wl_resource_create(client, &zwlr_layer_shell_v1_interface,
                                                         static_cast<int>(version), id);
                     wl_resource_set_implementation(r, &kLayerShell, data, nullptr);
                   });
  wl_global_create(display, &xdg_wm_base_interface, 2, this,
                   [](wl_client* client, void* data, uint32_t version, uint32_t id) {
                     wl_resource* r = wl_resource_create(client, &xdg_wm_base_interface,
                                                         static_cast<int>(version), id);
                     wl_resource_set_implementation(r, &kXdgShell, data, nullptr);
                   });
  wl_global_create(display, &wp_viewporter_interface, 1, this,
                   [](wl_client* client, void* data, uint32_t version, uint32_t id) {
                     wl_resource* r = wl_resource_create(client, &wp_viewporter_interface,
                                                         static_cast<int>(version), id);
                     wl_resource_set_implementation(r, &kViewporter, data, nullptr);
                   });
  addOutput(mode, scale, "FAKE-1");
}

}  // namespace wayland
