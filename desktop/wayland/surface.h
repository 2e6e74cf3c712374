// One layer-shell surface of the program (in the top layer, or the overlay
// layer above it) and the shared-memory buffers it shows: where it is (anchors, size, margins), its
// picture, and the compositor's configure events, acknowledged as they come. What is set goes out
// at commit(), in one surface commit. State the program's threads share: every call with the
// program's lock held.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "wayland/compositor_connection.h"
#include "wayland/output_geometry.h"

struct wl_buffer;
struct wl_surface;
struct wl_output;
struct zwlr_layer_surface_v1;
struct wp_viewport;

namespace wayland {

// A picture in memory that can be shared with the compositor, drawn on where
// it lies: made without asking the compositor anything (any thread, without
// the program's lock), so that a picture as large as the output is drawn
// once and never copied; a surface adopts it as a buffer (LayerSurface::show).
class SharedPicture {
 public:
  // Null where the memory cannot be had.
  static SharedPicture make(QSize pixels);
  SharedPicture() = default;
  ~SharedPicture();
  SharedPicture(SharedPicture&& other) noexcept;
  SharedPicture& operator=(SharedPicture&& other) noexcept;

  bool isNull() const { return memory_ == nullptr; }
  // Premultiplied ARGB, which the compositor reads as ARGB8888. Drawn on
  // through this reference: a copy of it would be detached from the memory.
  QImage& image() { return image_; }

 private:
  friend class Buffer;
  void swap(SharedPicture& other) noexcept;
  int fd_ = -1;
  void* memory_ = nullptr;
  std::size_t bytes_ = 0;
  QImage image_;
};

// A buffer in memory shared with the compositor, drawn on as a QImage.
class Buffer {
 public:
  // nullptr where the memory cannot be had.
  static std::unique_ptr<Buffer> make(wl_shm* shm, QSize pixels);
  // The buffer of `picture`'s memory; nullptr where it is null.
  static std::unique_ptr<Buffer> adopt(wl_shm* shm, SharedPicture picture);
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  QImage& image() { return memory_.image(); }
  wl_buffer* buffer() { return buffer_; }
  // The compositor reads it until it releases it: not drawn on meanwhile.
  bool busy() const { return busy_; }
  void setBusy() { busy_ = true; }
  // The picture last copied in (its QImage::cacheKey), and when it was last
  // shown (the surface's count); for LayerSurface.
  qint64 picture = 0;
  std::uint64_t shownAt = 0;

 private:
  Buffer() = default;
  SharedPicture memory_;
  wl_buffer* buffer_ = nullptr;
  bool busy_ = false;
};

class LayerSurface {
 public:
  enum class Keyboard { None, Exclusive };
  enum class Anchors { TopLeft, AllEdges, None };
  // The layers, over every ordinary window: the top one (which sway puts
  // below a full-screen window) and the overlay above it.
  enum class Layer { Top, Overlay };
  // A surface on `output` (nullptr: on the one the compositor chooses, the
  // focused one), unmapped until its first picture is committed; `name` is
  // its layer-shell namespace.
  LayerSurface(CompositorConnection& wayland, const char* name, Layer layer, Keyboard keyboard,
               wl_output* output);
  ~LayerSurface();
  LayerSurface(const LayerSurface&) = delete;
  LayerSurface& operator=(const LayerSurface&) = delete;

  wl_surface* surface() { return surface_; }
  // Whether the compositor has configured it, and the size it gave.
  bool configured() const { return configured_; }
  QSize configuredSize() const { return configuredSize_; }
  // Called with each configure event after the first.
  void onConfigure(std::function<void(QSize)> heard) { heard_ = std::move(heard); }
  // Called with the output the compositor says the surface is on, each
  // time it enters one.
  void onEnter(std::function<void(wl_output*)> entered) { entered_ = std::move(entered); }
  // The same callbacks as `other`'s, for a surface made in its place.
  void listenAs(const LayerSurface& other) {
    heard_ = other.heard_;
    entered_ = other.entered_;
  }

  // The pointer passes through the surface to what lies below it (an
  // empty input region), from the next commit: its clicks are another
  // window's, and no compositor gives it the keyboard for one.
  void ignorePointer();
  void anchor(Anchors anchors);
  // A surface anchored to the top and left edges goes to `placement`.
  void place(const Placement& placement);
  // `picture`, drawn at `scale` pixels a logical pixel for a surface of
  // `logical` size, is shown from the next commit: at a whole scale as the
  // buffer's scale, at a fraction through a viewport. False where no buffer
  // could be had for it.
  bool show(const QImage& picture, double scale, QSize logical);
  // The same with a picture drawn in shared memory, which becomes one of
  // the surface's buffers without a copy.
  bool show(SharedPicture picture, double scale, QSize logical);
  // A few pixels of `colour` stretched over a surface of `logical` size by
  // a viewport, from the next commit: a plain surface of any size for 64
  // bytes of buffer. False where the compositor has no viewporter.
  bool showStretched(QColor colour, QSize logical);
  // Unmapped from the next commit on.
  void hide();
  // Sends what was set since the last commit, if anything, as one commit;
  // whether it sent one. A picture waits for the compositor's first
  // configure, before which the protocol allows none.
  bool commit();

 private:
  Buffer* freeBuffer(QSize pixels);
  // `b` shown from the next commit.
  void pend(Buffer* b, double scale, QSize logical);
  // The buffers of another size than `pixels` that the compositor has let
  // go, given back: they are not shown again.
  void dropBuffersNotOf(QSize pixels);

  CompositorConnection& wayland_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  std::vector<std::unique_ptr<Buffer>> buffers_;
  Buffer* pending_ = nullptr;
  QSize shownSize_;          // in pixels, of the buffer last attached
  std::uint64_t shown_ = 0;  // pictures shown so far
  bool hidePending_ = false;
  bool placementPending_ = false;
  double scale_ = 1;
  QSize logical_;
  bool stretched_ = false;        // the pending buffer is stretched to logical_
  bool stretchedBefore_ = false;  // the viewport's source is set
  static constexpr int kStretchedSide = 4;
  wp_viewport* viewport_ = nullptr;  // made at the first fractional picture
  Placement placement_;
  bool committed_ = false, configured_ = false;
  QSize configuredSize_;
  std::function<void(QSize)> heard_;
  std::function<void(wl_output*)> entered_;
};

}  // namespace wayland
