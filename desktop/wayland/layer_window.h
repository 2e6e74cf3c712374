// One of the program's windows on the native Wayland path, as the
// handlers' WindowOps: its outer bounds, sent at commit() as its layer
// surface's size and margins, with the picture of its size. The four
// windows and the "About" box are each one. State the program's threads
// share: every call with the program's lock held.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "desktop/platform.h"
#include "desktop/trace.h"
#include "wayland/compositor_connection.h"
#include "wayland/surface.h"

namespace wayland {

class LayerWindow final : public desktop::WindowOps {
 public:
  // On `output` (nullptr: the one the compositor chooses). `closed` runs
  // where close() ends the program (the main window); else close() hides
  // the window. `traceName` names it in the trace. REQUIRES: `wayland` and
  // `trace` outlive this.
  LayerWindow(CompositorConnection& wayland, wl_output* output, const char* traceName,
              LayerSurface::Layer layer, LayerSurface::Keyboard keyboard, double scale,
              desktop::Trace& trace, std::function<void()> closed = {});

  desktop::Outer outer() const override { return outer_; }
  void setOuter(const desktop::Outer& bounds, desktop::Bound) override { outer_ = bounds; }
  // The main window leaves the whole output for bounds of its own.
  void restore() override;
  void close() override;

  // Anchored to all four edges, over the whole `court`, as the start window.
  void fillOutput(QSize court);
  // Shown from the next commit, at `outer` if given.
  void show(std::optional<desktop::Outer> outer);
  // The picture of a size, at the buffers' scale; looked up at commit.
  void setLook(QSize outerSize, QImage picture) {
    looks_[{outerSize.width(), outerSize.height()}] = std::move(picture);
  }
  // The same in shared memory (the start window's, as large as the
  // output), shown once without a copy: its buffer is the picture.
  void setLook(QSize outerSize, SharedPicture picture) {
    sharedLookSize_ = outerSize;
    sharedLook_ = std::move(picture);
  }
  // At `outerSize`, a surface of one colour, whatever its size (the start
  // window's black): one pixel stretched, where the compositor can.
  void setPlainLook(QSize outerSize, QColor colour) {
    plainLookSize_ = outerSize;
    plainLook_ = colour;
  }
  // Where pictures come from for sizes with no look (the puck).
  void setPainter(std::function<QImage(QSize)> painter) { painter_ = std::move(painter); }
  // The picture changed: shown again at the next commit.
  void repaint() { stalePicture_ = true; }
  // The buffers' scale from now on; the pictures given meanwhile are of it.
  void setScale(double scale) {
    scale_ = scale;
    stalePicture_ = true;
  }
  // Sends the place, and the picture where it is new, in one surface
  // commit; whether there was one to send.
  bool commit();

  LayerSurface& surface() { return *surface_; }
  // The pointer passes through the window to what lies below it.
  void ignorePointer() {
    ignoresPointer_ = true;
    surface_->ignorePointer();
  }
  // The window's surface made anew on `output` (nullptr: where the
  // compositor puts new surfaces), where the old one's output went away:
  // the same anchors, place and pictures, shown once the compositor has
  // configured it.
  void remake(wl_output* output);
  const char* traceName() const { return traceName_; }

 private:
  // A surface of this window's layer and keyboard, on `output`.
  std::unique_ptr<LayerSurface> newSurface(wl_output* output);

  CompositorConnection& wayland_;
  LayerSurface::Layer layer_;
  LayerSurface::Keyboard keyboard_;
  bool ignoresPointer_ = false;
  std::unique_ptr<LayerSurface> surface_;  // never null
  const char* traceName_;
  double scale_;
  desktop::Trace& trace_;
  std::function<void()> closed_;
  desktop::Outer outer_;
  bool fillsOutput_ = false, shown_ = false, stalePicture_ = true;
  QSize pictureSize_;
  std::map<std::pair<int, int>, QImage> looks_;
  QSize sharedLookSize_;
  SharedPicture sharedLook_;
  QSize plainLookSize_;
  QColor plainLook_;
  std::function<QImage(QSize)> painter_;
};

}  // namespace wayland
