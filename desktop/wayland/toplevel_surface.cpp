#include "wayland/toplevel_surface.h"

#include <wayland-client.h>

#include <QPainter>
#include <algorithm>

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wayland {

struct ToplevelListeners {
  static ToplevelSurface& of(void* data) { return *static_cast<ToplevelSurface*>(data); }

  static xdg_surface_listener surface() {
    xdg_surface_listener l{};
    // The toplevel's configure comes first; this one ends it.
    l.configure = [](void* data, xdg_surface*, uint32_t serial) {
      ToplevelSurface& t = of(data);
      t.configured_ = true;
      t.unacked_ = serial;
      t.size_ = t.told_;
      if (t.heard_.configured) t.heard_.configured(t.size_);
    };
    return l;
  }
  static xdg_toplevel_listener toplevel() {
    xdg_toplevel_listener l{};
    l.configure = [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
      of(data).told_ = width > 0 && height > 0 ? QSize(width, height) : QSize();
    };
    l.close = [](void* data, xdg_toplevel*) {
      if (of(data).heard_.closeAsked) of(data).heard_.closeAsked();
    };
    return l;
  }
};

ToplevelSurface::ToplevelSurface(CompositorConnection& wayland, const char* title,
                                 const char* appId, QSize least, Heard heard)
    : wayland_(wayland), heard_(std::move(heard)) {
  surface_ = wl_compositor_create_surface(wayland.compositor());
  xdgSurface_ = xdg_wm_base_get_xdg_surface(wayland.xdgShell(), surface_);
  static const xdg_surface_listener surfaceListener = ToplevelListeners::surface();
  xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
  toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
  static const xdg_toplevel_listener toplevelListener = ToplevelListeners::toplevel();
  xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
  xdg_toplevel_set_title(toplevel_, title);
  xdg_toplevel_set_app_id(toplevel_, appId);
  xdg_toplevel_set_min_size(toplevel_, least.width(), least.height());
  // Asked before the first commit, as the protocol wants; the compositor
  // may still decline.
  if (wayland.decorations() != nullptr) {
    decoration_ =
        zxdg_decoration_manager_v1_get_toplevel_decoration(wayland.decorations(), toplevel_);
    zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  // A first commit without a buffer asks for the first configure.
  wl_surface_commit(surface_);
}

ToplevelSurface::~ToplevelSurface() {
  for (wl_callback* asked : asked_) wl_callback_destroy(asked);
  if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
  xdg_toplevel_destroy(toplevel_);
  xdg_surface_destroy(xdgSurface_);
  wl_surface_destroy(surface_);
}

ToplevelSurface::Held* ToplevelSurface::freeBuffer(QSize pixels) {
  // Those of another size are shown no more: given back once let go.
  std::erase_if(buffers_, [pixels](const Held& h) {
    return h.buffer->image().size() != pixels && !h.buffer->busy();
  });
  for (Held& h : buffers_) {
    if (!h.buffer->busy() && h.buffer->image().size() == pixels) return &h;
  }
  if (buffers_.size() >= kMostBuffers) return nullptr;
  std::unique_ptr<Buffer> made = Buffer::make(wayland_.shm(), pixels);
  if (made == nullptr) return nullptr;
  return &buffers_.emplace_back(
      Held{std::move(made), QRegion(0, 0, pixels.width(), pixels.height())});
}

void ToplevelSurface::changed(const QRegion& region) {
  unsent_ += region;
  for (Held& h : buffers_) h.stale += region;
}

bool ToplevelSurface::send(const QImage& picture, const QImage& over, QPoint overAt) {
  if (!configured_ || picture.isNull() || unsent_.isEmpty()) return true;
  // Once a size is asked for, nothing of another goes until a picture of
  // it comes: a compositor that sizes a floating window by its pictures
  // (sway) takes a late one for the program's own size, and the size
  // asked is lost. What changed goes with that picture.
  if (unacked_ && !size_.isEmpty() && size_ != picture.size()) return true;
  Held* held = freeBuffer(picture.size());
  if (held == nullptr) {
    // All held by the compositor: it gets this part with the next put.
    return std::any_of(buffers_.begin(), buffers_.end(),
                       [](const Held& h) { return h.buffer->busy(); });
  }
  // A rectangle at a time, which Qt's raster engine copies by its fast path.
  QPainter painter(&held->buffer->image());
  for (const QRect& r : held->stale) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(r.topLeft(), picture, r);
    const QRect covered = r & QRect(overAt, over.size());
    if (over.isNull() || covered.isEmpty()) continue;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(covered.topLeft(), over, covered.translated(-overAt));
  }
  painter.end();
  held->stale = QRegion();
  // The size the compositor asked for is answered by this picture, or it
  // left the size to the program.
  if (unacked_ && (size_.isEmpty() || size_ == picture.size())) {
    xdg_surface_ack_configure(xdgSurface_, *unacked_);
    unacked_.reset();
  }
  wl_surface_attach(surface_, held->buffer->buffer(), 0, 0);
  for (const QRect& r : unsent_& QRegion(picture.rect()))
    wl_surface_damage_buffer(surface_, r.x(), r.y(), r.width(), r.height());
  unsent_ = QRegion();
  // Each commit asks for the compositor's word that it was shown, which
  // is not waited for: cage shows a surface's new pictures only while one
  // is asked for. A compositor gives none for a window it does not show
  // (nor did cage for the first commits): a few are kept, the oldest let go.
  static const wl_callback_listener shown = {[](void* data, wl_callback* callback, uint32_t) {
    std::erase(static_cast<ToplevelSurface*>(data)->asked_, callback);
    wl_callback_destroy(callback);
  }};
  if (asked_.size() >= kMostAsked) {
    wl_callback_destroy(asked_.front());
    asked_.erase(asked_.begin());
  }
  asked_.push_back(wl_surface_frame(surface_));
  wl_callback_add_listener(asked_.back(), &shown, this);
  wl_surface_commit(surface_);
  held->buffer->setBusy();
  return true;
}

}  // namespace wayland
