// A 5 x 7 pixel font for the few lines of lettering in our pictures, so that
// no picture depends on the fonts a machine happens to have. Callers: the
// recorder (the bar's button labels) and make-assets (the credit line).
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace recorder {

// Draws `text` (upper-case letters, digits, the lower-case letters of "About"
// and "Close", space and - . ( ) : /) with its top
// left at (x, y), each font pixel a scale x scale block. Unknown characters
// are drawn as blanks. Returns the width drawn.
int drawPixelText(QImage& image, int x, int y, const QString& text, QColor color, int scale);

// The width drawPixelText would draw.
int pixelTextWidth(const QString& text, int scale);

}  // namespace recorder
