// The thin layer between the program's handlers and the windowing system:
// window bounds with the effects the handlers rely on, the desktop capture,
// the clock seed, the bar timer and the message box. The program provides
// it (desktop/program.h, with a display backend's part); tests provide a
// recording fake. No Qt widget and no display library appears here. Every
// call comes from a handler.
#pragma once

#include <QSize>
#include <cstdint>
#include <string>

namespace desktop {

// A window's outer bounds: Left and Top of its outer top-left corner in
// court (primary screen) coordinates, Width and Height its outer size, frame
// and title bar included.
struct Outer {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Outer&) const = default;
};

// What a copy of the desktop tells: its size in the screen's pixels, and how
// many of those make one court pixel.
struct DesktopCapture {
  QSize pixels;
  double pixelsPerCourtPixel = 1;
};

enum class Bound { Left, Top, Width, Height };

// The scale factors the show is drawn at: beyond these its pictures grow
// past any screen (the puck's alone would be 4.5 MB at 8) or its court past
// what window coordinates hold.
inline constexpr double kLeastScale = 0.25, kMostScale = 8;
// The court must hold the bar's width and the puck window's height.
inline constexpr QSize kLeastCourt{200, 121};

// Why the show cannot be drawn at `pixelsPerCourtPixel` on a screen of
// `court` court pixels: a factor outside kLeastScale to kMostScale (or no
// number at all), or a court smaller than kLeastCourt. Empty if it can.
std::string unfitScale(double pixelsPerCourtPixel, QSize court);

// One top-level window of the platform.
class WindowOps {
 public:
  virtual ~WindowOps() = default;
  // The bounds the window has now, as last set (or as the platform placed it).
  virtual Outer outer() const = 0;
  // Sets the bounds to `bounds`, of which only `changed` differs from
  // outer(). The window moves at the platform's next commitBounds(); it is
  // never activated and keeps its place in the stacking.
  virtual void setOuter(const Outer& bounds, Bound changed) = 0;
  // From maximized to a normal window, which also activates it.
  virtual void restore() = 0;
  // A follower is hidden; the main window ends the program.
  virtual void close() = 0;
};

// A window as the handlers see it: four bound setters, each a change of its
// own; a bound set to the value it already has changes nothing.
class WindowBounds {
 public:
  explicit WindowBounds(WindowOps& ops) : ops_(ops) {}
  void setLeft(int v) { set(&Outer::left, v, Bound::Left); }
  void setTop(int v) { set(&Outer::top, v, Bound::Top); }
  void setWidth(int v) { set(&Outer::width, v, Bound::Width); }
  void setHeight(int v) { set(&Outer::height, v, Bound::Height); }
  Outer outer() const { return ops_.outer(); }
  void restore() { ops_.restore(); }
  void close() { ops_.close(); }

 private:
  void set(int Outer::*field, int v, Bound which) {
    Outer bounds = ops_.outer();
    if (bounds.*field == v) return;
    bounds.*field = v;
    ops_.setOuter(bounds, which);
  }

  WindowOps& ops_;
};

class Platform {
 public:
  virtual ~Platform() = default;
  // Copies the desktop (the primary screen) into a new bitmap: its width,
  // then its height, then the pixels. Only the size is ever used, so the
  // pixels need not reach the program. An empty size when there is no
  // screen or the copy fails.
  virtual DesktopCapture captureDesktop() = 0;
  // A seed for the rally's random source, from the time of day.
  virtual std::uint64_t timeOfDaySeed() = 0;
  virtual WindowOps& mainWindow() = 0;
  virtual WindowOps& rightPaddleWindow() = 0;  // red, rides on the right paddle SpRed
  virtual WindowOps& leftPaddleWindow() = 0;   // white, rides on the left paddle SpGreen
  virtual WindowOps& puckWindow() = 0;
  // Sends the bounds set since the last commit to the window system: one
  // move or resize per window whose bounds changed, all of its changes at
  // once. Every handler that sets bounds ends with it.
  virtual void commitBounds() = 0;
  // Stops the bar timer for good.
  virtual void stopBarTimer() = 0;
  // A modal box with `text`, an OK button and the application title as its
  // caption, opened once the calling handler has ended; the timers and the
  // other handlers go on while it is open.
  virtual void showMessage(const std::string& text) = 0;
};

}  // namespace desktop
