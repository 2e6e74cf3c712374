// The native Wayland program's part that carries out what the seat's input
// means (InputRouter): hovers, clicks and keys handed to Qt's widgets, the
// bar dragged, the close boxes, and the trace of who has the keyboard.
#include <linux/input-event-codes.h>

#include <array>
#include <string>
#include <vector>

#include "wayland/layer_shell_program.h"

namespace wayland {

// Only the box's and the main window's surfaces count as clients here. A pointer over a paddle,
// the puck or the start window's content stays Client::None, which the router is still told, so it
// knows the pointer has left the other two.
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

// One press or release can yield several actions, which are applied in the router's order. Other
// buttons never reach the router.
void LayerShellProgram::pointerButton(std::uint32_t button, bool pressed) {
  if (button != BTN_LEFT) return;
  for (const InputAction& action : shared_.router.leftButton(pressed)) applyInputAction(action);
}

void LayerShellProgram::key(std::uint32_t keysym, bool pressed) {
  // Keysyms that boxKey() does not map are dropped. `box_` is read when the queued work runs, not
  // here, since it belongs to the user-interface thread.
  if (const std::optional<int> k = boxKey(keysym))
    core_.ui.add([this, k = *k, pressed] { widgetInput_.key(box_, k, pressed); });
}

// Runs with the lock held, so whatever touches a widget is queued for the user-interface thread
// with its own copy of the action. Only MoveBar acts at once, because it needs nothing but shared
// state.
void LayerShellProgram::applyInputAction(const InputAction& action) {
  const QEvent::Type press = action.pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
  switch (action.kind) {
    case InputAction::Kind::Hover:
      core_.ui.add([this, action] { widgetInput_.hover(widgetsOf(action.client), action.at); });
      break;
    case InputAction::Kind::Mouse:
      core_.ui.add([this, action, press] {
        widgetInput_.mouse(widgetsOf(action.client), action.at, press);
      });
      break;
    case InputAction::Kind::MoveBar: {
      // `by` is a step from the present place, not from where the drag began: a bar at left 412
      // moved by 5 goes to 417, and the next step adds to that.
      desktop::Outer put = shared_.mainWindow->outer();
      put.left += action.by.x();
      put.top += action.by.y();
      shared_.mainWindow->setOuter(put, desktop::Bound::Left);
      shared_.mainWindow->commit();
      // Sends the move now instead of leaving it buffered until a later flush.
      shared_.wayland->flush();
      core_.trace.line("dragged " + std::to_string(put.left) + " " + std::to_string(put.top));
      break;
    }
    case InputAction::Kind::CloseBox:
      core_.ui.add([this] {
        // The box may have closed between the queueing and this run; the QPointer is null then.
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

// A surface that is none of these windows' leaves no trace line.
void LayerShellProgram::keyboardEntered(wl_surface* surface) {
  const std::array<LayerWindow*, 4> four = windows();
  std::vector<LayerWindow*> all(four.begin(), four.end());
  if (shared_.boxWindow != nullptr) all.push_back(shared_.boxWindow.get());
  for (LayerWindow* w : all) {
    if (w->surface().surface() == surface)
      core_.trace.line(std::string("keyboard ") + w->traceName());
  }
}

}  // namespace wayland
