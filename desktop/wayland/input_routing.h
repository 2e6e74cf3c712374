// What the seat's input means on the native Wayland path, where no window
// manager decides it: which part of the bar or of the "About" box the
// pointer is over (title bar, close box, client area), a drag of the bar by
// its title bar, a click of a close box, the rule that the open box is
// modal, and the keys the box answers to. A pure state machine: the
// program feeds it the compositor's input events and carries out the
// actions it returns. No Wayland call and no widget here.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <optional>
#include <vector>

namespace wayland {

// Where a window's widgets are: the bar's (the main window's) or the box's.
enum class Client { None, Bar, Box };

struct InputAction {
  enum class Kind {
    Hover,     // the pointer is over `client` at `at` (client coordinates), or over no client
    Mouse,     // a left-button press or release (`pressed`) at `at` in `client`
    MoveBar,   // a drag of the bar has ended: it moves `by`
    CloseBox,  // the box's close box was clicked
    CloseBar,  // the bar's close box was clicked: the program ends
  } kind = Kind::Hover;
  Client client = Client::None;
  QPointF at;
  bool pressed = false;
  QPoint by;
  bool operator==(const InputAction&) const = default;

  static InputAction hover(Client client, QPointF at) { return make(Kind::Hover, client, at); }
  static InputAction hoverNone() { return make(Kind::Hover, Client::None, {}); }
  static InputAction mouse(Client client, QPointF at, bool pressed) {
    InputAction a = make(Kind::Mouse, client, at);
    a.pressed = pressed;
    return a;
  }
  static InputAction moveBar(QPoint by) {
    InputAction a = make(Kind::MoveBar, Client::Bar, {});
    a.by = by;
    return a;
  }
  static InputAction closeBox() { return make(Kind::CloseBox, Client::Box, {}); }
  static InputAction closeBar() { return make(Kind::CloseBar, Client::Bar, {}); }

 private:
  static InputAction make(Kind kind, Client client, QPointF at) {
    InputAction a;
    a.kind = kind;
    a.client = client;
    a.at = at;
    return a;
  }
};

class InputRouter {
 public:
  // `titleBar` is the drawn title bars' height; `barCloseBox` the bar's
  // close box, in its title bar.
  InputRouter(int titleBar, QRect barCloseBox) : titleBar_(titleBar), barCloseBox_(barCloseBox) {}

  // The main window has become the bar: until then it takes no input.
  void barShown() { barShown_ = true; }
  // The box's window is shown with its close box there, or is gone
  // (nullopt). While it is shown, only the box takes clicks.
  void boxShown(std::optional<QRect> closeBox);

  // The pointer entered or moved on `on` (the surface under it: the bar's,
  // the box's, or another of the program's), at `at` on it. Nothing while
  // the bar is dragged.
  std::optional<InputAction> pointerAt(Client on, QPointF at);
  InputAction pointerLeft();
  // The left button pressed or let go where the pointer is.
  std::vector<InputAction> leftButton(bool pressed);

 private:
  enum class Over { Nothing, BarTitle, BarCloseBox, BarClient, BoxTitle, BoxCloseBox, BoxClient };

  int titleBar_;
  QRect barCloseBox_;
  std::optional<QRect> boxCloseBox_;  // while the box is shown
  bool barShown_ = false;
  Over over_ = Over::Nothing;
  QPointF at_;
  std::optional<QPointF> dragFrom_;       // the title bar's point grabbed
  Over pressedCloseBox_ = Over::Nothing;  // the close box the button went down on
};

// The Qt key (Qt::Key) the box answers to for an XKB keysym: Return, Enter,
// Escape, Space and Tab; nullopt for any other.
std::optional<int> boxKey(std::uint32_t keysym);

}  // namespace wayland
