/*
 * Turns pointer and key input into changes on Qt widgets, synchronously, then calls the redraw
 * callback for the window concerned. Hovering sets widget state directly, while buttons and keys
 * go out as Qt events; the last hovered and pressed widgets are remembered between calls.
 */
#include "wayland/widget_input.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace wayland {

void WidgetInput::hover(QWidget* client, QPointF at) {
  QWidget* under = client == nullptr ? nullptr : client->childAt(at.toPoint());
  if (under == hovered_) return;
  // Null if that widget was destroyed meanwhile, since hovered_ is a QPointer.
  QWidget* was = hovered_;
  hovered_ = under;
  for (QWidget* w : {was, under}) {
    if (w == nullptr) continue;
    w->setAttribute(Qt::WA_UnderMouse, w == under);
    w->update();
  }
  // One window drawn again where the pointer stayed in it, both where it
  // went from one to the other.
  if (under != nullptr) redraw_(under->window());
  if (was != nullptr && (under == nullptr || was->window() != under->window()))
    redraw_(was->window());
}

void WidgetInput::mouse(QWidget* client, QPointF at, QEvent::Type type) {
  if (client == nullptr) return;
  QWidget* target = client->childAt(at.toPoint());
  if (target == nullptr) target = client;
  if (type == QEvent::MouseButtonPress) pressed_ = target;
  // The release may map outside the pressed widget: with a button at (10, 10) sized 80 x 20, a
  // release at (200, 50) becomes (190, 40), so it pops up without a click.
  if (type == QEvent::MouseButtonRelease && pressed_ != nullptr && pressed_->window() == client)
    target = pressed_;
  const QPointF local = target->mapFrom(client, at);
  // Qt's buttons() excludes the button just released.
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent event(type, local, local, at, Qt::LeftButton, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
  redraw_(client);
}

void WidgetInput::key(QMessageBox* box, int key, bool pressed) {
  if (box == nullptr) return;
  QWidget* target = box->focusWidget();
  if (target == nullptr) target = box->defaultButton();
  if (target == nullptr) target = box;
  const QString text = key == Qt::Key_Space ? " " : key == Qt::Key_Escape ? "\x1b" : QString();
  QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &event);
  redraw_(box);
}

}  // namespace wayland
