/*
 * Holds one window's bounds and pictures as plain state and turns them into surface requests.
 * Setters such as show() only change fields; commit() then sends the place and, where the size
 * changed or the picture is stale, a picture. The layer, keyboard mode and pointer setting are
 * kept so that remake() can build an equal surface later.
 */
#include "wayland/layer_window.h"

#include <string>

#include "wayland/output_geometry.h"

namespace wayland {

LayerWindow::LayerWindow(CompositorConnection& wayland, wl_output* output, const char* traceName,
                         LayerSurface::Layer layer, LayerSurface::Keyboard keyboard, double scale,
                         desktop::Trace& trace, std::function<void()> closed)
    : wayland_(wayland),
      layer_(layer),
      keyboard_(keyboard),
      traceName_(traceName),
      scale_(scale),
      trace_(trace),
      closed_(std::move(closed)) {
  surface_ = newSurface(output);
  surface_->anchor(LayerSurface::Anchors::TopLeft);
}

std::unique_ptr<LayerSurface> LayerWindow::newSurface(wl_output* output) {
  return std::make_unique<LayerSurface>(wayland_, "zopzap", layer_, keyboard_, output);
}

void LayerWindow::remake(wl_output* output) {
  std::unique_ptr<LayerSurface> made = newSurface(output);
  // The old surface must still exist here, as the new one takes its listeners over from it; only
  // then is it replaced.
  made->listenAs(*surface_);
  surface_ = std::move(made);
  if (ignoresPointer_) surface_->ignorePointer();
  surface_->anchor(fillsOutput_ ? LayerSurface::Anchors::AllEdges : LayerSurface::Anchors::TopLeft);
  // Its picture again once the compositor has configured it.
  stalePicture_ = true;
  pictureSize_ = {};
}

void LayerWindow::fillOutput(QSize court) {
  fillsOutput_ = true;
  outer_ = {0, 0, court.width(), court.height()};
  surface_->anchor(LayerSurface::Anchors::AllEdges);
}

// Needs `outer_` still at the whole output's size, the key of the look to drop, so it has to come
// before setOuter() gives the new bounds. A second call does nothing.
void LayerWindow::restore() {
  if (!fillsOutput_) return;
  fillsOutput_ = false;
  // The start window's picture, as large as the output, is not shown again.
  looks_.erase({outer_.width, outer_.height});
  sharedLook_ = {};
  surface_->anchor(LayerSurface::Anchors::TopLeft);
}

void LayerWindow::close() {
  trace_.line(std::string("close ") + traceName_);
  // With a `closed_` callback the window is not hidden here.
  if (closed_) {
    closed_();
    return;
  }
  shown_ = false;
  surface_->hide();
  surface_->commit();
}

void LayerWindow::show(std::optional<desktop::Outer> outer) {
  if (outer) outer_ = *outer;
  shown_ = true;
  stalePicture_ = true;
}

bool LayerWindow::commit() {
  // A window filling the output is held by its four anchors, so it gets no placement.
  if (!fillsOutput_) surface_->place(placementOf(outer_));
  const QSize size = sizeOf(outer_);
  // A 200-wide bar that only moves keeps its size, so no picture is sent again.
  if (shown_ && (stalePicture_ || size != pictureSize_)) {
    bool pictured =
        plainLook_.isValid() && size == plainLookSize_ && surface_->showStretched(plainLook_, size);
    if (!pictured && !sharedLook_.isNull() && size == sharedLookSize_) {
      pictured = surface_->show(std::move(sharedLook_), scale_, size);
    } else if (!pictured) {
      QImage picture;
      if (const auto look = looks_.find({size.width(), size.height()}); look != looks_.end()) {
        picture = look->second;
      } else if (painter_) {
        // A painted picture is not stored in `looks_`; the painter is asked again next time.
        picture = painter_(size);
      }
      pictured = !picture.isNull() && surface_->show(picture, scale_, size);
    }
    // Without a picture of its size the window moves and keeps its old one.
    if (pictured) {
      // Recorded only on success, so a failed attempt is repeated at the next commit.
      pictureSize_ = size;
      stalePicture_ = false;
    }
  }
  return surface_->commit();
}

}  // namespace wayland
