// What a window manager would draw around the program's windows on the
// native Wayland path, where none does: title bars in Qt's style, and the
// windows' pictures with their widgets inside. User-interface thread only;
// never under the program's lock, as it calls widgets.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

namespace wayland {

class TitleBars {
 public:
  // `styled` gives the style's state (a widget of the program's); the
  // pictures are drawn at `scale` buffer pixels a court pixel. REQUIRES: a
  // QApplication; `styled` outlives this.
  TitleBars(const QWidget& styled, double scale);

  // The pictures are drawn at `scale` from now on.
  void setScale(double scale) { scale_ = scale; }
  double scale() const { return scale_; }
  // The title bars' height: the style's, where the bar's buttons still fit.
  int height() const { return height_; }
  // The close box of a title bar `width` wide captioned `caption`, in it.
  QRect closeBox(int width, const QString& caption) const;
  // A window's picture, `outer` large (court pixels) at the buffers' scale:
  // `fill`, then a title bar with `caption` (none where it is null) and a
  // close box if asked, then `client` (if any) below it.
  QImage drawWindow(QSize outer, const QString& caption, bool withCloseBox, QWidget* client,
                    QColor fill) const;
  // The same drawn on `picture`, which is bufferSizeOf(outer) large: in the
  // memory it lies in (shared memory, drawn where the compositor reads it).
  void drawWindowOn(QImage& picture, QSize outer, const QString& caption, bool withCloseBox,
                    QWidget* client, QColor fill) const;

 private:
  const QWidget& styled_;
  double scale_;
  int height_;
};

}  // namespace wayland
