// The widgets of the four windows, built from their descriptions: the main
// window with its buttons and credit label, and the two paddle windows, for
// either backend. No timers, no display calls: the backends move and show
// them (or draw them into their own surfaces). User-interface thread only.
#pragma once

#include <QPushButton>
#include <QStyleOptionTitleBar>
#include <QWidget>
#include <functional>
#include <memory>

namespace widgets {

// The main window: black, stay on top, a fixed single frame with a title and
// a close box, "About" and "Close" at their places. Closing it, by "Close"
// or by its close box, ends the program.
class MainWindow final : public QWidget {
 public:
  MainWindow();

  QPushButton& aboutButton() { return *aboutButton_; }
  QPushButton& closeButton() { return *closeButton_; }
  // `about` runs at each click of "About", `close` at each of "Close".
  void onButtons(std::function<void()> about, std::function<void()> close);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPushButton* aboutButton_;  // children of the window, which owns them
  QPushButton* closeButton_;
};

// A paddle window: one colour, a title bar captioned " " without buttons,
// stay on top, never focused, shown without being activated. Where no
// window manager frames it (`drawsTitleBar`), it draws that title bar
// itself, at its top, inside its size.
std::unique_ptr<QWidget> makePaddleWindow(QColor colour, bool drawsTitleBar = false);

// A title bar as a window manager draws it, by Qt's style, for where the
// program draws its own: `width` x `height` at (0, 0), active, in the
// application's palette and font (a window manager's, not the window's),
// with `caption` and, if asked, a close box. `widget` gives the rest of
// the style's state.
QStyleOptionTitleBar titleBarOption(const QWidget* widget, int width, int height,
                                    const QString& caption, bool closeBox);

}  // namespace widgets
