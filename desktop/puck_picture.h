// What the puck window shows, drawn into any QPainter: the form colour,
// `Panel1` with its two raised bevels, and `Image1` holding the dancer's
// composition scaled into its box. No widget: the puck window paints it on
// screen, the recorder into its frames.
#pragma once

#include <QImage>
#include <QPainter>

#include "pictures/compose.h"

namespace desktop {

// The box's picture: `composition` scaled into Image1's 121 x 129 by whole
// rows and columns; the GIF's transparent pixels show the panel.
void fillPuckBox(const pictures::Canvas& composition, QImage& box);

// Paints the content of a puck window of size `window`, `box` included, with
// the window's top-left at the painter's origin. Lines are one device pixel
// wide at any scale. REQUIRES: `box` is Image1's size.
void paintPuckWindow(QPainter& p, QSize window, const QImage& box);

}  // namespace desktop
