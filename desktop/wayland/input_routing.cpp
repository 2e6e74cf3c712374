#include "wayland/input_routing.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <QtGlobal>

namespace wayland {

void InputRouter::boxShown(std::optional<QRect> closeBox) {
  boxCloseBox_ = closeBox;
  if (!closeBox) over_ = Over::Nothing;
}

std::optional<InputAction> InputRouter::pointerAt(Client on, QPointF at) {
  at_ = at;
  // A drag of the bar: the bar moves where the pointer is let go (see
  // leftButton); `at` is kept meanwhile.
  if (dragFrom_ && on == Client::Bar) return std::nullopt;
  over_ = Over::Nothing;
  const bool inTitleBar = at.y() < titleBar_;
  if (boxCloseBox_ && on == Client::Box) {
    over_ = !inTitleBar                            ? Over::BoxClient
            : boxCloseBox_->contains(at.toPoint()) ? Over::BoxCloseBox
                                                   : Over::BoxTitle;
  } else if (barShown_ && on == Client::Bar) {
    over_ = !inTitleBar                           ? Over::BarClient
            : barCloseBox_.contains(at.toPoint()) ? Over::BarCloseBox
                                                  : Over::BarTitle;
  }
  const QPointF client(at.x(), at.y() - titleBar_);
  if (over_ == Over::BarClient && !boxCloseBox_) return InputAction::hover(Client::Bar, client);
  if (over_ == Over::BoxClient) return InputAction::hover(Client::Box, client);
  return InputAction::hoverNone();
}

InputAction InputRouter::pointerLeft() {
  over_ = Over::Nothing;
  return InputAction::hoverNone();
}

std::vector<InputAction> InputRouter::leftButton(bool pressed) {
  std::vector<InputAction> actions;
  const QPointF client(at_.x(), at_.y() - titleBar_);
  if (!pressed && dragFrom_) {
    // The grabbed point of the title bar goes where the button is let go.
    // Not before: while the button is held, compositors tell the pointer's
    // place on the surface differently once it has moved (sway as on the
    // surface where it was at the press, KWin as where it is now), and
    // agree only while it has not.
    const QPoint by(qRound(at_.x() - dragFrom_->x()), qRound(at_.y() - dragFrom_->y()));
    dragFrom_.reset();
    actions.push_back(InputAction::moveBar(by));
  }
  // While the box is open, only the box takes clicks, as a modal box does.
  const bool boxOpen = boxCloseBox_.has_value();
  switch (over_) {
    case Over::BarClient:
      if (!boxOpen) actions.push_back(InputAction::mouse(Client::Bar, client, pressed));
      break;
    case Over::BoxClient:
      actions.push_back(InputAction::mouse(Client::Box, client, pressed));
      break;
    case Over::BarTitle:
      if (pressed && !boxOpen) dragFrom_ = at_;
      break;
    case Over::BarCloseBox:
    case Over::BoxCloseBox:
      // A close box acts where the button is pressed and let go on it;
      // the bar's not while the box is open.
      if (pressed) {
        pressedCloseBox_ = boxOpen && over_ == Over::BarCloseBox ? Over::Nothing : over_;
      } else if (pressedCloseBox_ == over_) {
        actions.push_back(over_ == Over::BoxCloseBox ? InputAction::closeBox()
                                                     : InputAction::closeBar());
      }
      break;
    case Over::BoxTitle:
    case Over::Nothing:  // the followers and the start window ignore clicks
      break;
  }
  if (!pressed) pressedCloseBox_ = Over::Nothing;
  return actions;
}

std::optional<int> boxKey(std::uint32_t keysym) {
  switch (keysym) {
    case XKB_KEY_Return:
      return Qt::Key_Return;
    case XKB_KEY_KP_Enter:
      return Qt::Key_Enter;
    case XKB_KEY_Escape:
      return Qt::Key_Escape;
    case XKB_KEY_space:
      return Qt::Key_Space;
    case XKB_KEY_Tab:
      return Qt::Key_Tab;
    default:
      return std::nullopt;
  }
}

}  // namespace wayland
