// The Qt (X11/xcb) side of the program: the four windows built from their
// descriptions, the Platform the handlers run against, the two timers, and
// the diagnostic trace. Window moves go to the X server directly, one
// ConfigureWindow per moved window and tick.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "desktop/main_form.h"
#include "desktop/platform.h"
#include "desktop/puck_window.h"
#include "pictures/gif.h"

struct xcb_connection_t;

namespace desktop {

// One line per tick and per animation frame, to the file named by
// ZOPZAP_TRACE; off when it is unset.
class Trace {
 public:
  explicit Trace(const QElapsedTimer& clock);
  ~Trace();
  void tick(const rally::Rally& rally, int requests);
  void frame(std::size_t index);
  void line(const char* text);

 private:
  const QElapsedTimer& clock_;
  std::FILE* file_ = nullptr;
};

class QtWindowOps final : public WindowOps {
 public:
  // `origin` is the primary screen's top-left: court coordinates are its own.
  QtWindowOps(const char* name, QWidget& widget, xcb_connection_t* x, QPoint origin, int& requests,
              Trace& trace);

  Outer outer() const override { return wanted_; }
  void setOuter(const Outer& bounds, Bound changed) override;
  void restore() override;
  void close() override;

  // Shows the window at its description place and client size (see
  // prepareFirstMap); the main window is shown maximized and keeps a
  // resizable frame until restored.
  void show(const Description& d, bool skipTaskbar);
  // For a window of one plain colour: the X server fills exposed parts with
  // it, so that Qt need not repaint them (see QtProgram::nativeEventFilter).
  void setServerBackground(QColor colour);
  void showMaximized();
  // Marks the unmapped window sticky and, when asked, off the task bar and pager.
  void prepareFirstMap(bool skipTaskbar);
  // Sends what setOuter changed since the last flush as one ConfigureWindow:
  // the handlers set Left and Top one after the other, and nothing runs in
  // between that could see the window half moved.
  void flush();
  // The window manager changed the frame: the outer bounds are applied again.
  void frameExtentsChanged();
  // True if a ConfigureNotify of this size leaves the size as it was.
  bool isMoveOnly(int width, int height);
  unsigned window() const;

 private:
  QSize clientSize() const;

  const char* name_;
  QWidget& widget_;
  xcb_connection_t* x_;
  QPoint origin_;
  int& requests_;
  Trace& trace_;
  Outer wanted_;
  bool fixed_ = true;
  bool placed_ = false, sized_ = false;
  bool positionDirty_ = false, sizeDirty_ = false;
  QSize knownSize_;
};

class QtProgram final : public Platform, private QAbstractNativeEventFilter {
 public:
  // REQUIRES: a QApplication on the xcb platform. `dancer` outlives this.
  QtProgram(const pictures::GifAnimation& dancer, QSize greenPicture, QSize redPicture);
  ~QtProgram() override;

  // Start-up: the main window with its timers and FormCreate, shown
  // maximized, then the red, the white and the puck window.
  void start();
  // Ends the show as "Close" does: the followers hidden, then the main window.
  void closeAsIfClosePressed();

  QImage CaptureWindowToBitmap() override;
  std::uint64_t timeOfDaySeed() override;
  WindowOps& MainForm() override { return *mainOps_; }
  WindowOps& Formvanster() override { return *redOps_; }
  WindowOps& Formhoger() override { return *whiteOps_; }
  WindowOps& Formpuck() override { return *puckOps_; }
  void disableTimer1() override { timer1_.stop(); }
  void ShowMessage(const std::string& text) override;

 private:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
  void flushBounds();
  // The four windows' bounds layers, the main window first.
  std::array<QtWindowOps*, 4> windows() const {
    return {mainOps_.get(), redOps_.get(), whiteOps_.get(), puckOps_.get()};
  }

  QElapsedTimer clock_;
  Trace trace_;
  xcb_connection_t* x_;
  int requests_ = 0;
  std::unique_ptr<QWidget> main_, red_, white_;
  std::unique_ptr<PuckWindow> puck_;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  std::unique_ptr<QtWindowOps> mainOps_, redOps_, whiteOps_, puckOps_;
  std::unique_ptr<MainFormHandlers> handlers_;
  QTimer timerSpel_, timer1_;
  unsigned frameExtentsAtom_ = 0;
};

}  // namespace desktop
