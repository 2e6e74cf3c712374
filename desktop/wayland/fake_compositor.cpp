#include "wayland/fake_compositor.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-server.h>

#include <chrono>
#include <memory>

#include "viewporter-server-protocol.h"
#include "wlr-layer-shell-unstable-v1-server-protocol.h"

namespace wayland {

using namespace std::chrono_literals;

struct FakeCompositor::SurfaceState {
  Server* server = nullptr;
  wl_resource* surface = nullptr;
  wl_resource* layer = nullptr;
  wl_resource* pendingBuffer = nullptr;
  bool attached = false;          // attach since the last commit
  std::uint32_t shownBuffer = 0;  // its id; 0 for none
  int pendingScale = 1, scale = 1;
  LayerState pendingLayer;
  bool configured = false;
  std::size_t record = 0;  // in Server::records, where it has a layer
};

struct FakeCompositor::Server {
  wl_display* display = nullptr;
  wl_client* client = nullptr;
  QSize mode;
  int scale = 1;
  bool autoConfigure = true, autoRelease = false;
  std::uint32_t serial = 0;
  std::vector<std::unique_ptr<SurfaceState>> states;
  std::vector<Surface> records;
  std::vector<SurfaceState*> layers;  // by record
  // The buffers attached, by id, with what tells of their end.
  struct Kept {
    wl_resource* resource;
    struct Gone {
      wl_listener listener;
      bool gone = false;
    };
    std::unique_ptr<Gone> gone;
  };
  std::map<std::uint32_t, Kept> buffers;

  void keep(wl_resource* buffer);
  static QImage read(wl_resource* buffer);
  void commit(SurfaceState& s);
};

namespace {

FakeCompositor::SurfaceState& stateOf(wl_resource* resource) {
  return *static_cast<FakeCompositor::SurfaceState*>(wl_resource_get_user_data(resource));
}

// The requests a test does not look at.
void destroyResource(wl_client*, wl_resource* resource) {
  wl_resource_destroy(resource);
}
void ignoreRegionRect(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
void ignoreRegion(wl_client*, wl_resource*, wl_resource*) {}

const struct wl_region_interface kRegion = {destroyResource, ignoreRegionRect, ignoreRegionRect};

const struct wl_surface_interface kSurface = {
    destroyResource,
    [](wl_client*, wl_resource* resource, wl_resource* buffer, int32_t, int32_t) {
      auto& s = stateOf(resource);
      s.pendingBuffer = buffer;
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
    ignoreRegionRect,
    [](wl_client*, wl_resource*, int32_t, int32_t) {},
};

const struct wl_compositor_interface kCompositor = {
    [](wl_client* client, wl_resource* resource, uint32_t id) {
      auto* server = static_cast<FakeCompositor::Server*>(wl_resource_get_user_data(resource));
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
      ++s.server->records[s.record].marginRequests;
    },
    [](wl_client*, wl_resource*, uint32_t) {},
    [](wl_client*, wl_resource*, wl_resource*) {},
    [](wl_client*, wl_resource* r, uint32_t serial) {
      auto& s = stateOf(r);
      s.server->records[s.record].acked.push_back(serial);
    },
    destroyResource,
    [](wl_client*, wl_resource*, uint32_t) {},
};

const struct zwlr_layer_shell_v1_interface kLayerShell = {
    [](wl_client* client, wl_resource* resource, uint32_t id, wl_resource* surface, wl_resource*,
       uint32_t layer, const char* name) {
      auto& s = stateOf(surface);
      FakeCompositor::Server& server = *s.server;
      s.layer = wl_resource_create(client, &zwlr_layer_surface_v1_interface,
                                   wl_resource_get_version(resource), id);
      wl_resource_set_implementation(s.layer, &kLayerSurface, &s,
                                     [](wl_resource* r) { stateOf(r).layer = nullptr; });
      s.record = server.records.size();
      FakeCompositor::Surface record;
      record.name = name;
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

}  // namespace

void FakeCompositor::Server::keep(wl_resource* buffer) {
  const std::uint32_t id = wl_resource_get_id(buffer);
  if (const auto found = buffers.find(id); found != buffers.end() && !found->second.gone->gone)
    return;
  auto gone = std::make_unique<Kept::Gone>();
  gone->listener.notify = [](wl_listener* listener, void*) {
    reinterpret_cast<Kept::Gone*>(listener)->gone = true;  // its first member
  };
  wl_resource_add_destroy_listener(buffer, &gone->listener);
  buffers[id] = {buffer, std::move(gone)};
}

QImage FakeCompositor::Server::read(wl_resource* buffer) {
  wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
  if (shm == nullptr) return {};
  wl_shm_buffer_begin_access(shm);
  const QImage pixels(static_cast<const uchar*>(wl_shm_buffer_get_data(shm)),
                      wl_shm_buffer_get_width(shm), wl_shm_buffer_get_height(shm),
                      wl_shm_buffer_get_stride(shm), QImage::Format_ARGB32_Premultiplied);
  QImage copy = pixels.copy();
  wl_shm_buffer_end_access(shm);
  return copy;
}

void FakeCompositor::Server::commit(SurfaceState& s) {
  Commit c;
  s.scale = s.pendingScale;
  c.bufferScale = s.scale;
  c.layer = s.pendingLayer;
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
    if (autoRelease && s.shownBuffer != 0 && s.shownBuffer != now) {
      const auto shown = buffers.find(s.shownBuffer);
      if (shown != buffers.end() && !shown->second.gone->gone)
        wl_buffer_send_release(shown->second.resource);
    }
    s.shownBuffer = now;
  }
  if (s.layer == nullptr) return;
  records[s.record].commits.push_back(c);
  if (autoConfigure && !s.configured) {
    s.configured = true;
    const QSize logical = mode / scale;
    const QSize asked = s.pendingLayer.size;
    zwlr_layer_surface_v1_send_configure(
        s.layer, ++serial,
        static_cast<std::uint32_t>(asked.width() > 0 ? asked.width() : logical.width()),
        static_cast<std::uint32_t>(asked.height() > 0 ? asked.height() : logical.height()));
  }
}

FakeCompositor::FakeCompositor(QSize mode, int scale) : server_(new Server) {
  server_->mode = mode;
  server_->scale = scale;
  server_->display = wl_display_create();
  wl_display_init_shm(server_->display);
  wl_global_create(server_->display, &wl_compositor_interface, 4, server_,
                   [](wl_client* client, void* data, uint32_t version, uint32_t id) {
                     wl_resource* r = wl_resource_create(client, &wl_compositor_interface,
                                                         static_cast<int>(version), id);
                     wl_resource_set_implementation(r, &kCompositor, data, nullptr);
                   });
  wl_global_create(server_->display, &zwlr_layer_shell_v1_interface, 3, server_,
                   [](wl_client* client, void* data, uint32_t version, uint32_t id) {
                     wl_resource* r = wl_resource_create(client, &zwlr_layer_shell_v1_interface,
                                                         static_cast<int>(version), id);
                     wl_resource_set_implementation(r, &kLayerShell, data, nullptr);
                   });
  wl_global_create(server_->display, &wp_viewporter_interface, 1, server_,
                   [](wl_client* client, void* data, uint32_t version, uint32_t id) {
                     wl_resource* r = wl_resource_create(client, &wp_viewporter_interface,
                                                         static_cast<int>(version), id);
                     wl_resource_set_implementation(r, &kViewporter, data, nullptr);
                   });
  wl_global_create(server_->display, &wl_output_interface, 2, server_,
                   [](wl_client* client, void* data, uint32_t version, uint32_t id) {
                     const Server& server = *static_cast<Server*>(data);
                     wl_resource* r = wl_resource_create(client, &wl_output_interface,
                                                         static_cast<int>(version), id);
                     wl_resource_set_implementation(r, &kOutput, data, nullptr);
                     wl_output_send_geometry(r, 0, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "fake",
                                             "fake", WL_OUTPUT_TRANSFORM_NORMAL);
                     wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT, server.mode.width(),
                                         server.mode.height(), 60000);
                     if (version >= 2) {
                       wl_output_send_scale(r, server.scale);
                       wl_output_send_done(r);
                     }
                   });
  int ends[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  // Small, so that a test fills them with a few commits.
  const int small = 4096;
  setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  clientFd_ = ends[0];
  server_->client = wl_client_create(server_->display, ends[1]);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  wakeSource_ = wl_event_loop_add_fd(wl_display_get_event_loop(server_->display), wake_,
                                     WL_EVENT_READABLE, &FakeCompositor::runJobs, this);
  thread_ = std::thread([this] { serve(); });
}

FakeCompositor::~FakeCompositor() {
  {
    const desktop::MutexLock held(lock_);
    stopping_ = true;
    reading_ = true;
  }
  changed_.notify_all();
  const std::uint64_t one = 1;
  (void)!write(wake_, &one, sizeof one);
  thread_.join();
  if (clientFd_ >= 0) ::close(clientFd_);
  // The clients first: their buffers' ends are told to the listeners kept.
  wl_display_destroy_clients(server_->display);
  server_->buffers.clear();
  wl_event_source_remove(wakeSource_);
  wl_display_destroy(server_->display);
  ::close(wake_);
  delete server_;
}

int FakeCompositor::takeClientFd() {
  return std::exchange(clientFd_, -1);
}

void FakeCompositor::serve() {
  wl_event_loop* loop = wl_display_get_event_loop(server_->display);
  for (;;) {
    {
      const desktop::MutexLock held(lock_);
      if (stopping_) return;
    }
    wl_display_flush_clients(server_->display);
    wl_event_loop_dispatch(loop, -1);
  }
}

int FakeCompositor::runJobs(int fd, std::uint32_t, void* data) {
  auto& self = *static_cast<FakeCompositor*>(data);
  std::uint64_t count;
  (void)!read(fd, &count, sizeof count);
  std::vector<std::function<void()>> jobs;
  self.lock_.lock();
  jobs.swap(self.jobs_);
  self.lock_.unlock();
  for (const auto& job : jobs) {
    job();
    wl_display_flush_clients(self.server_->display);
    const desktop::MutexLock held(self.lock_);
    ++self.done_;
  }
  self.changed_.notify_all();
  return 0;
}

std::uint64_t FakeCompositor::enqueue(std::function<void()> work) {
  std::uint64_t number;
  {
    const desktop::MutexLock held(lock_);
    jobs_.push_back(std::move(work));
    number = ++queued_;
  }
  const std::uint64_t one = 1;
  (void)!write(wake_, &one, sizeof one);
  return number;
}

void FakeCompositor::onServer(std::function<void()> work) {
  const std::uint64_t mine = enqueue(std::move(work));
  const auto until = std::chrono::steady_clock::now() + 5s;
  const desktop::MutexLock held(lock_);
  while (done_ < mine && std::chrono::steady_clock::now() < until) lock_.waitUntil(changed_, until);
  if (done_ < mine) ADD_FAILURE() << "the fake compositor did not answer within 5 s";
}

std::vector<FakeCompositor::Surface> FakeCompositor::surfaces() {
  std::vector<Surface> copy;
  onServer([&] { copy = server_->records; });
  return copy;
}

std::set<std::uint32_t> FakeCompositor::liveBuffers() {
  std::set<std::uint32_t> live;
  onServer([&] {
    for (const auto& [id, kept] : server_->buffers) {
      if (!kept.gone->gone) live.insert(id);
    }
  });
  return live;
}

QImage FakeCompositor::pixelsOf(std::uint32_t buffer) {
  QImage pixels;
  onServer([&] {
    const auto found = server_->buffers.find(buffer);
    if (found != server_->buffers.end() && !found->second.gone->gone)
      pixels = Server::read(found->second.resource);
  });
  return pixels;
}

void FakeCompositor::configure(std::size_t surface, QSize size) {
  onServer([&] {
    SurfaceState& s = *server_->layers.at(surface);
    s.configured = true;
    zwlr_layer_surface_v1_send_configure(s.layer, ++server_->serial,
                                         static_cast<std::uint32_t>(size.width()),
                                         static_cast<std::uint32_t>(size.height()));
  });
}

void FakeCompositor::close(std::size_t surface) {
  onServer([&] { zwlr_layer_surface_v1_send_closed(server_->layers.at(surface)->layer); });
}

void FakeCompositor::release(std::uint32_t buffer) {
  onServer([&] {
    const auto found = server_->buffers.find(buffer);
    ASSERT_NE(found, server_->buffers.end()) << "no buffer " << buffer << " was attached";
    ASSERT_FALSE(found->second.gone->gone) << "buffer " << buffer << " is gone";
    wl_buffer_send_release(found->second.resource);
  });
}

void FakeCompositor::setAutoConfigure(bool on) {
  onServer([&] { server_->autoConfigure = on; });
}

void FakeCompositor::setAutoRelease(bool on) {
  onServer([&] { server_->autoRelease = on; });
}

void FakeCompositor::stopReading() {
  {
    const desktop::MutexLock held(lock_);
    reading_ = false;
  }
  // The compositor's thread waits in a job of its own, reading nothing.
  enqueue([this] {
    const auto until = std::chrono::steady_clock::now() + 10s;
    const desktop::MutexLock held(lock_);
    while (!reading_ && std::chrono::steady_clock::now() < until) lock_.waitUntil(changed_, until);
  });
}

void FakeCompositor::resumeReading() {
  {
    const desktop::MutexLock held(lock_);
    reading_ = true;
  }
  changed_.notify_all();
}

void FakeCompositor::hangUp() {
  onServer([&] {
    wl_client_destroy(server_->client);
    server_->client = nullptr;
  });
}

}  // namespace wayland
