// The seat's input handed to Qt's widgets where they live on Qt's offscreen
// platform and the program shows their pictures itself: the hover, the
// press and release of the left button (the widget pressed takes the
// release, as under a pointer grab), and the keys a message box answers
// to. `redraw` is told the window whose picture the event may have
// changed. User-interface thread only; never under the program's lock.
#pragma once

#include <QEvent>
#include <QMessageBox>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace wayland {

class WidgetInput {
 public:
  explicit WidgetInput(std::function<void(const QWidget* window)> redraw)
      : redraw_(std::move(redraw)) {}

  // The pointer is over `client` (a window's widgets; nullptr for none) at
  // `at`, in its coordinates.
  void hover(QWidget* client, QPointF at);
  // A left-button press or release there.
  void mouse(QWidget* client, QPointF at, QEvent::Type type);
  // A key (Qt::Key) pressed or let go in `box`, to the widget that has
  // its focus, or else its default button.
  void key(QMessageBox* box, int key, bool pressed);

 private:
  std::function<void(const QWidget*)> redraw_;
  QPointer<QWidget> hovered_, pressed_;
};

}  // namespace wayland
