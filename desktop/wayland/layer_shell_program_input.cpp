// The native Wayland program's part that carries out what the seat's input
// means (InputRouter): hovers, clicks and keys handed to Qt's widgets, the
// bar dragged, the close boxes, and the trace of who has the keyboard.
#include <linux/input-event-codes.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <array>
#include <string>
#include <vector>

#include "wayland/layer_shell_program.h"

namespace wayland {

void LayerShellProgram::pointerAt(wl_surface* surface, QPointF at) {
  shared_.pointerIn = true;
  listenWhileInputMayCome();
  Client on = Client::None;
  if (shared_.boxWindow != nullptr && surface == shared_.boxWindow->surface().surface()) {
    on = Client::Box;
  } else if (surface == shared_.mainWindow->surface().surface()) {
    on = Client::Bar;
  }
  if (const std::optional<InputAction> action = shared_.router.pointerAt(on, at))
    applyInputAction(*action);
}

void LayerShellProgram::pointerLeft() {
  shared_.pointerIn = false;
  listenWhileInputMayCome();
  applyInputAction(shared_.router.pointerLeft());
}

void LayerShellProgram::pointerButton(std::uint32_t button, bool pressed) {
  if (button != BTN_LEFT) return;
  for (const InputAction& action : shared_.router.leftButton(pressed)) applyInputAction(action);
}

void LayerShellProgram::key(std::uint32_t keysym, bool pressed) {
  if (const std::optional<int> k = boxKey(keysym))
    core_.ui.add([this, k = *k, pressed] { sendKey(k, pressed); });
}

void LayerShellProgram::applyInputAction(const InputAction& action) {
  const QEvent::Type press = action.pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
  switch (action.kind) {
    case InputAction::Kind::Hover:
      core_.ui.add([this, action] { hover(widgetsOf(action.client), action.at); });
      break;
    case InputAction::Kind::Mouse:
      core_.ui.add(
          [this, action, press] { sendMouse(widgetsOf(action.client), action.at, press); });
      break;
    case InputAction::Kind::MoveBar: {
      desktop::Outer put = shared_.mainWindow->outer();
      put.left += action.by.x();
      put.top += action.by.y();
      shared_.mainWindow->setOuter(put, desktop::Bound::Left);
      shared_.mainWindow->commit();
      shared_.wayland->flush();
      core_.trace.line("dragged " + std::to_string(put.left) + " " + std::to_string(put.top));
      break;
    }
    case InputAction::Kind::CloseBox:
      core_.ui.add([this] {
        if (box_ != nullptr) box_->reject();
      });
      break;
    case InputAction::Kind::CloseBar:
      core_.ui.add([this] { mainWidget_->close(); });
      break;
  }
}

QWidget* LayerShellProgram::widgetsOf(Client client) const {
  switch (client) {
    case Client::Bar:
      return mainWidget_.get();
    case Client::Box:
      return box_.data();
    case Client::None:
      break;
  }
  return nullptr;
}

void LayerShellProgram::sendKey(int key, bool pressed) {
  if (box_ == nullptr) return;
  QWidget* target = box_->focusWidget();
  if (target == nullptr) target = box_->defaultButton();
  if (target == nullptr) target = box_.data();
  const QString text = key == Qt::Key_Space ? " " : key == Qt::Key_Escape ? "\x1b" : QString();
  QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &event);
  redrawSoon(box_);
}

void LayerShellProgram::keyboardEntered(wl_surface* surface) {
  const std::array<LayerWindow*, 4> four = windows();
  std::vector<LayerWindow*> all(four.begin(), four.end());
  if (shared_.boxWindow != nullptr) all.push_back(shared_.boxWindow.get());
  for (LayerWindow* w : all) {
    if (w->surface().surface() == surface)
      core_.trace.line(std::string("keyboard ") + w->traceName());
  }
}

void LayerShellProgram::hover(QWidget* client, QPointF at) {
  QWidget* under = client == nullptr ? nullptr : client->childAt(at.toPoint());
  if (under == hovered_) return;
  for (QWidget* w : {hovered_.data(), under}) {
    if (w == nullptr) continue;
    w->setAttribute(Qt::WA_UnderMouse, w == under);
    w->update();
  }
  QWidget* was = hovered_;
  hovered_ = under;
  const bool inBox =
      (was != nullptr && was->window() == box_) || (under != nullptr && under->window() == box_);
  redrawSoon(inBox ? static_cast<const QWidget*>(box_.data()) : mainWidget_.get());
}

void LayerShellProgram::sendMouse(QWidget* client, QPointF at, QEvent::Type type) {
  if (client == nullptr) return;
  QWidget* target = client->childAt(at.toPoint());
  if (target == nullptr) target = client;
  // The widget pressed takes the release, as under a pointer grab.
  if (type == QEvent::MouseButtonPress) pressed_ = target;
  if (type == QEvent::MouseButtonRelease && pressed_ != nullptr && pressed_->window() == client)
    target = pressed_;
  const QPointF local = target->mapFrom(client, at);
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent event(type, local, local, at, Qt::LeftButton, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
  redrawSoon(client);
}

}  // namespace wayland
