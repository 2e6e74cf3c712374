#include "widgets/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include "show/descriptions.h"

namespace widgets {

MainWindow::MainWindow() {
  // The maximize button only while it starts maximized: Window::restore
  // takes it away again.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint);
  setWindowTitle(show::kMainCaption);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAttribute(Qt::WA_OpaquePaintEvent);  // its own paintEvent
  QFont windowFont("MS Sans Serif");
  windowFont.setPixelSize(11);
  setFont(windowFont);
  QFont buttonFont = windowFont;
  buttonFont.setPixelSize(16);
  buttonFont.setBold(true);
  // The components at their description places; no layout imposes sizes.
  aboutButton_ = new QPushButton("About", this);
  aboutButton_->setGeometry(show::kAboutButton);
  aboutButton_->setFont(buttonFont);
  closeButton_ = new QPushButton("Close", this);
  closeButton_->setGeometry(show::kCloseButton);
  closeButton_->setFont(buttonFont);
  QWidget::setTabOrder(aboutButton_, closeButton_);
  auto* creditLabel =
      new QLabel(QString("%1  %2").arg(show::kMainCaption, show::kCreditLine), this);
  creditLabel->setGeometry(show::kCreditLabel);
}

void MainWindow::paintEvent(QPaintEvent* event) {
  // Black. While maximized, the window's paint buffer is as large as the
  // screen (8 MB at 1920 x 1080) and new, and new memory comes zeroed, which
  // is black: filling it would only make every page of it resident.
  if (!isMaximized()) QPainter(this).fillRect(event->rect(), Qt::black);
}

void MainWindow::onButtons(std::function<void()> about, std::function<void()> close) {
  QObject::connect(aboutButton_, &QPushButton::clicked, this, std::move(about));
  QObject::connect(closeButton_, &QPushButton::clicked, this, std::move(close));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // exit(), not quit(): quit() would ask every window to close first, and
  // the followers refuse what does not come from "Close".
  QCoreApplication::exit(0);
}

namespace {

class SelfTitledWindow final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QStyleOptionTitleBar option = titleBarOption(this, width(), 0, windowTitle(), false);
    option.rect.setHeight(style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this));
    QPainter p(this);
    style()->drawComplexControl(QStyle::CC_TitleBar, &option, &p, this);
  }
};

}  // namespace

QStyleOptionTitleBar titleBarOption(const QWidget* widget, int width, int height,
                                    const QString& caption, bool closeBox) {
  QStyleOptionTitleBar option;
  option.initFrom(widget);
  option.palette = QApplication::palette();
  option.fontMetrics = QFontMetrics(QApplication::font());
  option.rect = QRect(0, 0, width, height);
  option.text = caption;
  option.state = QStyle::State_Active | QStyle::State_Enabled;
  option.titleBarState = Qt::WindowActive;
  option.titleBarFlags = Qt::Window | Qt::WindowTitleHint;
  option.subControls = QStyle::SC_TitleBarLabel;
  if (closeBox) {
    option.titleBarFlags |= Qt::WindowSystemMenuHint;
    option.subControls |= QStyle::SC_TitleBarCloseButton;
  }
  return option;
}

std::unique_ptr<QWidget> makePaddleWindow(QColor colour, bool drawsTitleBar) {
  auto w = drawsTitleBar ? std::make_unique<SelfTitledWindow>() : std::make_unique<QWidget>();
  w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  w->setWindowTitle(" ");
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
  return w;
}

}  // namespace widgets
