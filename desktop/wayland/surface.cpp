#include "wayland/surface.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QPainter>
#include <cstring>
#include <utility>

#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace wayland {

SharedPicture SharedPicture::make(QSize pixels) {
  SharedPicture made;
  if (pixels.isEmpty()) return made;
  const int stride = pixels.width() * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * pixels.height();
  const int fd = memfd_create("zopzap-buffer", MFD_CLOEXEC);
  if (fd < 0) return made;
  made.fd_ = fd;  // closed with `made` on the ways out below
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) return made;
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) return made;
  made.memory_ = memory;
  made.bytes_ = bytes;
  made.image_ = QImage(static_cast<uchar*>(memory), pixels.width(), pixels.height(), stride,
                       QImage::Format_ARGB32_Premultiplied);
  return made;
}

SharedPicture::~SharedPicture() {
  image_ = QImage();  // before the memory it lies in
  if (memory_ != nullptr) munmap(memory_, bytes_);
  if (fd_ >= 0) close(fd_);
}

SharedPicture::SharedPicture(SharedPicture&& other) noexcept {
  swap(other);
}

SharedPicture& SharedPicture::operator=(SharedPicture&& other) noexcept {
  SharedPicture(std::move(other)).swap(*this);  // what this held goes with the temporary
  return *this;
}

void SharedPicture::swap(SharedPicture& other) noexcept {
  std::swap(fd_, other.fd_);
  std::swap(memory_, other.memory_);
  std::swap(bytes_, other.bytes_);
  image_.swap(other.image_);
}

std::unique_ptr<Buffer> Buffer::make(wl_shm* shm, QSize pixels) {
  return adopt(shm, SharedPicture::make(pixels));
}

std::unique_ptr<Buffer> Buffer::adopt(wl_shm* shm, SharedPicture picture) {
  if (picture.isNull()) return nullptr;
  std::unique_ptr<Buffer> b(new Buffer);
  const QImage& image = picture.image();
  wl_shm_pool* pool = wl_shm_create_pool(shm, picture.fd_, static_cast<int32_t>(picture.bytes_));
  b->buffer_ =
      wl_shm_pool_create_buffer(pool, 0, image.width(), image.height(),
                                static_cast<int32_t>(image.bytesPerLine()), WL_SHM_FORMAT_ARGB8888);
  wl_shm_pool_destroy(pool);
  // The compositor has the memory by the pool's file; the mapping is ours.
  close(std::exchange(picture.fd_, -1));
  b->memory_ = std::move(picture);
  static const wl_buffer_listener released = {
      [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy_ = false; }};
  wl_buffer_add_listener(b->buffer_, &released, b.get());
  return b;
}

Buffer::~Buffer() {
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
}

LayerSurface::LayerSurface(CompositorConnection& wayland, const char* name, Layer layer,
                           Keyboard keyboard, wl_output* output)
    : wayland_(wayland) {
  surface_ = wl_compositor_create_surface(wayland.compositor());
  static const wl_surface_listener outputs = {[](void* data, wl_surface*, wl_output* entered) {
                                                auto& s = *static_cast<LayerSurface*>(data);
                                                if (s.entered_) s.entered_(entered);
                                              },
                                              [](void*, wl_surface*, wl_output*) {}};
  wl_surface_add_listener(surface_, &outputs, this);
  layer_ = zwlr_layer_shell_v1_get_layer_surface(
      wayland.layerShell(), surface_, output,
      layer == Layer::Overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_TOP,
      name);
  static const zwlr_layer_surface_v1_listener listener = {
      [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
         uint32_t height) {
        // sway configures a surface at every commit: acknowledged, and told
        // on only where the size is news.
        auto& s = *static_cast<LayerSurface*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        const QSize size(static_cast<int>(width), static_cast<int>(height));
        const bool first = !s.configured_;
        const bool news = size != s.configuredSize_;
        s.configured_ = true;
        s.configuredSize_ = size;
        if (!first && news && s.heard_) s.heard_(size);
      },
      // Closed: its output went. The program hears of that from the
      // registry, and makes the show anew elsewhere (LayerWindow::remake).
      [](void*, zwlr_layer_surface_v1*) {}};
  zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      layer_, keyboard == Keyboard::Exclusive
                  ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                  : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  // Other layers' exclusive zones (panels) do not push it aside.
  zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
}

void LayerSurface::ignorePointer() {
  wl_region* none = wl_compositor_create_region(wayland_.compositor());
  wl_surface_set_input_region(surface_, none);
  wl_region_destroy(none);
}

LayerSurface::~LayerSurface() {
  buffers_.clear();
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  zwlr_layer_surface_v1_destroy(layer_);
  wl_surface_destroy(surface_);
}

void LayerSurface::anchor(Anchors anchors) {
  constexpr uint32_t top = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP,
                     left = ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT,
                     bottom = ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM,
                     right = ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
  switch (anchors) {
    case Anchors::TopLeft:
      zwlr_layer_surface_v1_set_anchor(layer_, top | left);
      break;
    case Anchors::AllEdges:
      zwlr_layer_surface_v1_set_anchor(layer_, top | left | bottom | right);
      zwlr_layer_surface_v1_set_size(layer_, 0, 0);
      zwlr_layer_surface_v1_set_margin(layer_, 0, 0, 0, 0);
      break;
    case Anchors::None:  // centred on the output
      zwlr_layer_surface_v1_set_anchor(layer_, 0);
      break;
  }
  placementPending_ = true;
}

void LayerSurface::place(const Placement& placement) {
  // After new anchors both are said again; else only what changed (a
  // follower's size stays, its margins change every tick).
  const bool all = placementPending_;
  if (all || placement.width != placement_.width || placement.height != placement_.height)
    zwlr_layer_surface_v1_set_size(layer_, placement.width, placement.height);
  if (all || placement.top != placement_.top || placement.left != placement_.left)
    zwlr_layer_surface_v1_set_margin(layer_, placement.top, 0, 0, placement.left);
  placementPending_ = all || !(placement == placement_);
  placement_ = placement;
}

void LayerSurface::dropBuffersNotOf(QSize pixels) {
  std::erase_if(buffers_, [pixels, this](const std::unique_ptr<Buffer>& b) {
    return !b->busy() && b->image().size() != pixels && b.get() != pending_;
  });
}

Buffer* LayerSurface::freeBuffer(QSize pixels) {
  // Buffers of other sizes are not shown again once the size has changed.
  dropBuffersNotOf(pixels);
  // Up to kKept buffers, each keeping the picture last copied into it; past
  // that, the free one shown longest ago takes the new picture.
  constexpr std::size_t kKept = 6;
  Buffer* oldest = nullptr;
  for (const std::unique_ptr<Buffer>& b : buffers_) {
    if (b->busy() || b->image().size() != pixels || b.get() == pending_) continue;
    if (oldest == nullptr || b->shownAt < oldest->shownAt) oldest = b.get();
  }
  if (oldest != nullptr && buffers_.size() >= kKept) return oldest;
  std::unique_ptr<Buffer> made = Buffer::make(wayland_.shm(), pixels);
  if (made == nullptr) return oldest;
  buffers_.push_back(std::move(made));
  return buffers_.back().get();
}

bool LayerSurface::show(const QImage& picture, double scale, QSize logical) {
  // A picture shown before (the puck's repeating frames, the paddles') is
  // in a buffer still: shown again without a copy. Its content never
  // changes, so the compositor may still be reading it.
  Buffer* b = nullptr;
  for (const std::unique_ptr<Buffer>& kept : buffers_) {
    if (kept->picture == picture.cacheKey() && kept->image().size() == picture.size())
      b = kept.get();
  }
  if (b == nullptr) {
    b = freeBuffer(picture.size());
    if (b == nullptr) return false;
    QImage& image = b->image();
    if (picture.format() == image.format() && picture.bytesPerLine() == image.bytesPerLine()) {
      std::memcpy(image.bits(), picture.constBits(), static_cast<std::size_t>(image.sizeInBytes()));
    } else {
      QPainter p(&image);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, picture);
    }
    b->picture = picture.cacheKey();
  }
  pend(b, scale, logical);
  return true;
}

bool LayerSurface::show(SharedPicture picture, double scale, QSize logical) {
  std::unique_ptr<Buffer> made = Buffer::adopt(wayland_.shm(), std::move(picture));
  if (made == nullptr) return false;
  dropBuffersNotOf(made->image().size());
  buffers_.push_back(std::move(made));
  pend(buffers_.back().get(), scale, logical);
  return true;
}

bool LayerSurface::showStretched(QColor colour, QSize logical) {
  if (wayland_.viewporter() == nullptr) return false;
  // Its middle 2 x 2 stretched (the viewport's source): a compositor that
  // filters as it scales reads the colour past the source's edges too
  // (sway 1.7's pixman renderer greyed the bottom rows of a single pixel
  // stretched over 1920 x 1080).
  Buffer* b = freeBuffer(QSize(kStretchedSide, kStretchedSide));
  if (b == nullptr) return false;
  b->image().fill(colour);
  b->picture = 0;
  pend(b, 1, logical);
  stretched_ = true;
  return true;
}

void LayerSurface::pend(Buffer* b, double scale, QSize logical) {
  b->shownAt = ++shown_;
  pending_ = b;
  scale_ = scale;
  logical_ = logical;
  stretched_ = false;
  hidePending_ = false;
}

void LayerSurface::hide() {
  pending_ = nullptr;
  hidePending_ = true;
}

bool LayerSurface::commit() {
  // A buffer of a size no longer shown goes once the compositor has let it
  // go (the start window's, the size of the output, after the bar's first).
  dropBuffersNotOf(pending_ != nullptr ? pending_->image().size() : shownSize_);
  // The first commit, with no buffer, asks the compositor to configure it.
  if (pending_ == nullptr && !hidePending_ && !placementPending_ && committed_) return false;
  // Before the first configure the protocol allows no picture: it waits.
  if (committed_ && !configured_) {
    if (!placementPending_ && !hidePending_) return false;
    placementPending_ = hidePending_ = false;  // nothing shown yet to hide
    wl_surface_commit(surface_);
    return true;
  }
  committed_ = true;
  if (pending_ != nullptr && configured_) {
    // At a whole scale as the buffer's scale; at a fraction, or stretched,
    // through the viewport, made at the first such picture.
    const int whole = static_cast<int>(scale_);
    const bool viewed = whole != scale_ || stretched_;
    if (viewed && viewport_ == nullptr)
      viewport_ = wp_viewporter_get_viewport(wayland_.viewporter(), surface_);
    if (viewport_ != nullptr && stretched_ != stretchedBefore_) {
      // A stretched picture shows its middle (its source); others all of theirs.
      const wl_fixed_t at = wl_fixed_from_int(stretched_ ? 1 : -1);
      const wl_fixed_t side = wl_fixed_from_int(stretched_ ? kStretchedSide - 2 : -1);
      wp_viewport_set_source(viewport_, at, at, side, side);
      stretchedBefore_ = stretched_;
    }
    wl_surface_set_buffer_scale(surface_, viewed ? 1 : whole);
    if (viewed) {
      wp_viewport_set_destination(viewport_, logical_.width(), logical_.height());
    } else if (viewport_ != nullptr) {
      wp_viewport_set_destination(viewport_, -1, -1);
    }
    wl_surface_attach(surface_, pending_->buffer(), 0, 0);
    shownSize_ = pending_->image().size();
    wl_surface_damage_buffer(surface_, 0, 0, INT32_MAX, INT32_MAX);
    pending_->setBusy();
    pending_ = nullptr;
  } else if (hidePending_) {
    wl_surface_attach(surface_, nullptr, 0, 0);
    hidePending_ = false;
  }
  placementPending_ = false;
  wl_surface_commit(surface_);
  return true;
}

}  // namespace wayland
