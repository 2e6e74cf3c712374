// The widgets of the four windows, built from their descriptions: the main
// window with its buttons and credit label, and the two paddle windows, for
// either backend. No timers, no display calls: the backends move and show
// them (or draw them into their own surfaces). User-interface thread only.
#pragma once

#include <QPushButton>
#include <QWidget>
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

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPushButton* aboutButton_;  // children of the window, which owns them
  QPushButton* closeButton_;
};

// A paddle window: one colour, a title bar captioned " " without buttons,
// stay on top, never focused, shown without being activated.
std::unique_ptr<QWidget> makePaddleWindow(QColor colour);

}  // namespace widgets
