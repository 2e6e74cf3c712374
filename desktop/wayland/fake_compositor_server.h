// The fake compositor's own state, on its thread alone: its outputs, the
// surfaces with what they were committed, the buffers attached. For
// fake_compositor.cpp and the protocol's request handlers
// (fake_compositor_server.cpp); tests use FakeCompositor.
#pragma once

#include <wayland-server.h>

#include <QImage>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "wayland/fake_compositor.h"

namespace wayland {

struct FakeCompositor::Output {
  Server* server = nullptr;
  QSize mode;
  int scale = 1;
  std::string name;
  wl_global* global = nullptr;  // null once gone
  std::vector<wl_resource*> bound;
  void tell(wl_resource* r) const;
};

struct FakeCompositor::SurfaceState {
  Server* server = nullptr;
  Output* output = nullptr;  // where its layer surface was put
  wl_resource* surface = nullptr;
  wl_resource* layer = nullptr;
  wl_resource* xdgSurface = nullptr;  // where it is a toplevel
  wl_resource* toplevel = nullptr;
  QRegion pendingDamage;
  wl_resource* pendingBuffer = nullptr;
  bool attached = false;          // attach since the last commit
  std::uint32_t shownBuffer = 0;  // its id; 0 for none
  int pendingScale = 1, scale = 1;
  LayerState pendingLayer;
  bool configured = false;
  bool acked = false;      // a configure acknowledged
  std::size_t record = 0;  // in Server::records, where it has a layer or is a toplevel
  bool recorded() const { return layer != nullptr || toplevel != nullptr; }
  // Sends a configure of `size` (0 0: the client's choice).
  void configure(QSize size);
};

struct FakeCompositor::Server {
  wl_display* display = nullptr;
  wl_client* client = nullptr;
  std::vector<std::unique_ptr<Output>> outputs;  // gone ones too: resources point at them
  bool autoConfigure = true, autoRelease = false;
  QSize toplevelSize;  // at the first configure
  std::uint32_t serial = 0;
  std::vector<std::unique_ptr<SurfaceState>> states;
  std::vector<Surface> records;
  std::vector<SurfaceState*> layers;  // by record: the layer surfaces and toplevels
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

  Output* firstOutput() const {
    for (const auto& o : outputs) {
      if (o->global != nullptr) return o.get();
    }
    return nullptr;
  }
  // The display made, with shared memory, the compositor, the layer
  // shell, viewporter, xdg-shell and one output (FAKE-1) offered.
  void offerGlobals(QSize mode, int scale);
  void addOutput(QSize mode, int scale, const std::string& name);
  void keep(wl_resource* buffer);
  static QImage read(wl_resource* buffer);
  void commit(SurfaceState& s);
};

}  // namespace wayland
