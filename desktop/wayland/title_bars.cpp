/*
 * Paints a window's picture in software: the fill, a title bar by the application's style, then a
 * widget rendered below it. The bar's height is settled once, at construction; drawing and the
 * close box's rectangle both build their style option from it, so a click is judged against the
 * button as drawn.
 */
#include "wayland/title_bars.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>

#include "show/descriptions.h"
#include "wayland/output_geometry.h"
#include "widgets/widgets.h"

namespace wayland {

TitleBars::TitleBars(const QWidget& styled, double scale) : styled_(styled), scale_(scale) {
  // Only the height metric is asked for, so size and caption stay empty. If barBounds(0) were 60
  // high with 35 needed for the client, a style's 30 would become 25.
  const QStyleOptionTitleBar option = widgets::titleBarOption(&styled_, 0, 0, {}, false);
  // The bar's client area must still hold its buttons.
  height_ = std::min(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight, &option),
                     show::barBounds(0).height() - show::kBarMinimumClientHeight);
}

QRect TitleBars::closeBox(int width, const QString& caption) const {
  const QStyleOptionTitleBar option =
      widgets::titleBarOption(&styled_, width, height_, caption, true);
  return QApplication::style()->subControlRect(QStyle::CC_TitleBar, &option,
                                               QStyle::SC_TitleBarCloseButton);
}

QImage TitleBars::drawWindow(QSize outer, const QString& caption, bool withCloseBox,
                             QWidget* client, QColor fill) const {
  QImage picture(bufferSizeOf(outer, scale_), QImage::Format_ARGB32_Premultiplied);
  drawWindowOn(picture, outer, caption, withCloseBox, client, fill);
  return picture;
}

void TitleBars::drawWindowOn(QImage& picture, QSize outer, const QString& caption,
                             bool withCloseBox, QWidget* client, QColor fill) const {
  // Set before the painter begins, which then works in court pixels: at scale 1.5 a bar 20 high
  // covers 30 buffer rows.
  picture.setDevicePixelRatio(scale_);
  picture.fill(fill);
  QPainter p(&picture);
  int top = 0;
  if (!caption.isNull()) {
    top = height_;
    const QStyleOptionTitleBar option =
        widgets::titleBarOption(&styled_, outer.width(), top, caption, withCloseBox);
    QApplication::style()->drawComplexControl(QStyle::CC_TitleBar, &option, &p);
  }
  if (client != nullptr) {
    client->render(&p, QPoint(0, top), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  p.end();
}

}  // namespace wayland
