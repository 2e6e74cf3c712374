// The show's picture at one moment, drawn onto any QPainter: the backdrop
// (black while the maximized main window covers it), the red and the white
// paddle windows with their title bars, the puck window with the dancer's
// picture box, and the bar with "About" and "Close". One drawing for every
// place the show is drawn whole: the recorder's frames, the window mode and
// the screensaver. QtGui only.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

namespace recorder {

// What the picture shows, in court pixels.
struct ShowScene {
  bool barUp = false;  // the bar, not the black maximized main window
  QRect bar;           // outer, where barUp and showBar
  bool showBar = true;
  QRect red, white, puck;  // the followers' outer rectangles
  bool redShown = true, whiteShown = true, puckShown = true;
  bool backdrop = true;             // the desktop (or the black main window) under the windows
  const QImage* puckBox = nullptr;  // the picture box as the dancer's frame shows it
  // Where the caller keeps it: the whole puck window as puckWindowPicture
  // drew it with that box, drawn as it is at scale 1 (the same pixels).
  const QImage* puckWindow = nullptr;
  // The same for the paddles, as paddleWindowPicture drew them.
  const QImage *redWindow = nullptr, *whiteWindow = nullptr;
};

// The backdrop's colour in `scene`: the desktop's once the bar is up,
// before it the black maximized main window's.
QColor backdropColour(const ShowScene& scene);

// The puck window, `outer` large, with `box` in it, as paintShow draws it
// at scale 1.
QImage puckWindowPicture(QSize outer, const QImage& box);

// A paddle window, `outer` large, its client area red or white, as
// paintShow draws it at scale 1.
enum class Paddle { Red, White };
QImage paddleWindowPicture(QSize outer, Paddle paddle);

// The frame drawn around a window with a title bar (one pixel at the sides
// and the bottom, 20 above: as openbox draws it).
inline constexpr int kFrameBorder = 1, kFrameTitle = 20;

// The client area of a framed window whose outer rectangle is `outer`.
inline QRect framedClient(const QRect& outer) {
  return outer.adjusted(kFrameBorder, kFrameTitle + kFrameBorder, -kFrameBorder, -kFrameBorder);
}

// Draws `scene` with each court rectangle scaled by `scale` (court to
// picture pixels), each side rounded to the nearest. Where `only` is given
// (picture pixels: a widget's region to paint), what lies outside it is
// not drawn at all; the painter's clip keeps the rest inside it.
void paintShow(QPainter& painter, const ShowScene& scene, double scale,
               const QRegion* only = nullptr);

// The rectangle a court rectangle covers at `scale`: each side rounded to
// the nearest, at least one pixel wide and high.
QRect scaledRect(const QRect& court, double scale);

}  // namespace recorder
