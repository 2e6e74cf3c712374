// The start-up baseline of scripts/bench-desktop: the least a Qt 6 program
// does to show what zopzap shows at its start, four windows (a black bar
// with two buttons and a line of text, two paddles and a puck that take no
// focus) and a 50 ms timer that moves the three. At its first tick it
// writes "tick" to the file ZOPZAP_TRACE names, as zopzap's trace does, so
// that bench/startup_probe times both alike. Runs until it is ended.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget bar;
  bar.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
  bar.setWindowTitle("bare");
  bar.setStyleSheet("background: black; color: white");
  bar.setGeometry(810, 30, 300, 60);
  auto* about = new QPushButton("About", &bar);
  about->setGeometry(10, 10, 80, 25);
  auto* close = new QPushButton("Close", &bar);
  close->setGeometry(210, 10, 80, 25);
  auto* credit = new QLabel("bare  baseline", &bar);
  credit->setGeometry(10, 40, 280, 15);
  QObject::connect(close, &QPushButton::clicked, &app, &QApplication::quit);

  struct Follower {
    std::unique_ptr<QWidget> window;
    int dx, dy;
  };
  Follower followers[3];
  const struct {
    Qt::GlobalColor colour;
    QRect place;
    int dx, dy;
  } looks[] = {{Qt::red, {1860, 200, 30, 100}, 0, 7},
               {Qt::white, {30, 500, 30, 100}, 0, -5},
               {Qt::cyan, {960, 360, 125, 121}, 9, 6}};
  for (int i = 0; i < 3; ++i) {
    auto window = std::make_unique<QWidget>();
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, looks[i].colour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setGeometry(looks[i].place);
    followers[i] = {std::move(window), looks[i].dx, looks[i].dy};
  }
  bar.show();
  for (Follower& f : followers) f.window->show();

  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  bool first = true;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    for (Follower& f : followers) f.window->move(f.window->pos() + QPoint(f.dx, f.dy));
    if (!first) return;
    first = false;
    const char* path = std::getenv("ZOPZAP_TRACE");
    if (path == nullptr || *path == '\0') return;
    if (std::FILE* file = std::fopen(path, "w")) {
      std::fputs("tick 0\n", file);
      std::fclose(file);
    }
  });
  timer.start(50);
  return app.exec();
}
