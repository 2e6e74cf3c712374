// The one window the show plays in where it cannot fly over the desktop:
// the whole show drawn by paintShow (recorder/show_painter.h) into its
// client area, which is the court at `scale` pixels a court pixel (Qt's
// device-independent pixels). It draws only the parts it is told changed,
// hears clicks on the bar's buttons, and tells of its size and of its close
// box. User-interface thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "recorder/show_painter.h"

namespace window_mode {

// `changed` (court pixels) in a window's pixels at `scale`, a pixel more on
// each side for the rounding where it is not 1.
QRegion inWindowPixels(const QRegion& changed, double scale);

class ShowView final : public QWidget {
 public:
  struct Callbacks {
    std::function<void()> about, close;  // the bar's buttons, clicked
    std::function<void()> closeAsked;    // the window manager's close box
    std::function<void(QSize)> resized;  // the client area's new size, window pixels
  };
  // `input`: whether clicks reach it (not for a screensaver).
  ShowView(Callbacks callbacks, bool input);

  // Court pixels to the window's at `scale` from now on. REQUIRES: scale > 0.
  void setScale(double scale) { scale_ = scale; }
  double scale() const { return scale_; }
  // The show as it is now, `box` the puck's picture box; `changed`, in court
  // pixels, is drawn again (the whole window where it is null).
  void showScene(const recorder::ShowScene& scene, const QImage& box, const QRegion& changed);
  // Lets the window close: the show has ended.
  void letClose() { closing_ = true; }
  // Where the show is drawn by the program: an exposed part of the window
  // (window pixels) is drawn again by `exposed`, straight onto the screen,
  // with no picture of the window's size kept by Qt besides the program's.
  void paintFrom(std::function<void(const QRegion&)> exposed);
  // There, the scene the clicks are read against, as it is when they come.
  void sceneFrom(std::function<recorder::ShowScene()> scene) { sceneNow_ = std::move(scene); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  QPaintEngine* paintEngine() const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The bar's button under `at` (window pixels): 1 "About", 2 "Close", 0 none.
  int buttonAt(QPoint at) const;

  Callbacks callbacks_;
  recorder::ShowScene scene_;
  QImage box_;
  double scale_ = 1;
  std::function<void(const QRegion&)> exposed_;
  std::function<recorder::ShowScene()> sceneNow_;
  int pressed_ = 0;
  bool closing_ = false;
};

}  // namespace window_mode
