// The show in one window (ShowView): the window mode, where overlays
// cannot be (a kiosk compositor, a tiling window manager) or are not
// wanted, and the screensaver, drawn into a window it is given. The same
// handlers and engine as on the desktop; the four windows are rectangles
// in the view, which draws again only what changed at each tick and frame.
// Threads as the other backends (desktop/program.h): the windows' bounds,
// the scene and the puck's animation are the lock's; the view is called
// only on the user-interface thread, through UiWork.
#pragma once

#include <QImage>
#include <QMessageBox>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/program.h"
#include "gif/decode.h"
#include "recorder/show_painter.h"
#include "show/puck_animation.h"
#include "window_mode/show_view.h"

namespace window_mode {

// One of the four windows: a rectangle of the view. Closing the main one
// ends the show. Shared state: every call with the program's lock held.
class SpriteWindow final : public desktop::WindowOps {
 public:
  SpriteWindow(const char* traceName, const desktop::Outer& at, desktop::Trace& trace)
      : traceName_(traceName), outer_(at), trace_(trace) {}
  desktop::Outer outer() const override { return outer_; }
  void setOuter(const desktop::Outer& bounds, desktop::Bound) override { outer_ = bounds; }
  void restore() override { restored_ = true; }
  void close() override;
  // Called, with the lock held, once the window has closed.
  void onClose(std::function<void()> then) { onClose_ = std::move(then); }

  QRect rect() const { return {outer_.left, outer_.top, outer_.width, outer_.height}; }
  bool restored() const { return restored_; }
  bool closed() const { return closed_; }

 private:
  const char* traceName_;
  desktop::Outer outer_;
  desktop::Trace& trace_;
  bool restored_ = false, closed_ = false;
  std::function<void()> onClose_;
};

// Where in `region` (scale 1) each follower window shows in `scene`: the
// puck under the bar alone, the white paddle under the puck, the red under
// both; nothing of one that is closed; and the backdrop, where none of
// them nor the bar lies.
struct FollowersShown {
  QRegion puck, white, red, backdrop;
};
FollowersShown followersShown(const recorder::ShowScene& scene, const QRegion& region);

class WindowModeProgram final : public desktop::Program {
 public:
  // What the view is: an ordinary top-level window with the bar, or a
  // screensaver's picture, with no bar and no input, the whole show scaled
  // down into a window smaller than kLeastScreensaverCourt.
  enum class Kind { Window, Screensaver };
  static constexpr QSize kLeastScreensaverCourt{1024, 768};
  // REQUIRES: a QApplication; `dancer` has frames and outlives this.
  WindowModeProgram(const gif::GifAnimation& dancer, QSize greenPicture, QSize redPicture,
                    Kind kind);
  ~WindowModeProgram() override;

  ShowView& view() { return *view_; }
  // The program's lock, for a window system's part that shares the state
  // its puts reach (they come with it held).
  desktop::Mutex& lock() RETURN_CAPABILITY(lock_) { return lock_; }
  // A part of a put where one of the program's repeating pictures lies
  // whole at `at` (window pixels) and shows within `shows`, which is in the
  // put's region: there the put's picture has its pixels. Equal names and
  // sizes, equal pictures, while the program lives: a window system may
  // keep one on its side and copy from it instead.
  struct Kept {
    std::uint64_t name;
    const QImage* picture;
    QPoint at;
    QRegion shows;
  };
  // What a put's region holds besides pixels: the kept pictures, and where
  // the put's picture is of one colour (the backdrop about the sprites), in
  // the region and apart from them.
  struct Parts {
    std::span<const Kept> kept;
    QRegion plain;
    QRgb plainColour = 0;
  };
  // From now on the show is drawn by the program itself into a picture of
  // the view's size, and `put` hands each part drawn anew (window pixels)
  // to the window system, with the lock held, on whichever thread drew it:
  // the user-interface thread sleeps through the ticks. `parts` is valid
  // during the call. The view paints from that picture where it is
  // exposed. Where the window system `takesParts`, it takes the kept parts
  // from their pictures and fills the plain part itself, and the program's
  // picture is drawn there only once another put or an exposure needs it;
  // else the picture holds the whole region at each put. REQUIRES: before
  // start().
  using Put = std::function<void(const QImage& picture, const QRegion& region, const Parts& parts)>;
  // The kept pictures' names: the paddles' own, the puck's the dancer's
  // picture's (PuckAnimation::composition).
  static constexpr std::uint64_t kRedName = std::uint64_t{1} << 32, kWhiteName = kRedName + 1;
  void drawWith(Put put, bool takesParts = false) EXCLUDES(lock_);
  // Shows the view at `size` (window pixels) and starts the show; `notes`
  // are traced after the backend's line.
  void start(QSize size, const std::vector<std::string>& notes = {}) EXCLUDES(lock_);
  // `changed` (court pixels) drawn and put again: where the window system's
  // part drew over the picture (the box), and no longer does.
  void drawAgain(const QRegion& changed) EXCLUDES(lock_);
  // Where the window system cannot show Qt's own windows: `shown` is told
  // of the "About" box once it is open, and then of nullptr once it has
  // closed. User-interface thread, lock not held. REQUIRES: before start().
  void showBoxWith(std::function<void(QMessageBox*)> shown) { boxShown_ = std::move(shown); }
  // The court and the scale for a view of `size` window pixels.
  static double scaleFor(Kind kind, QSize size);
  // An ordinary window's size at the start, where the window system leaves
  // it to the program: the smallest screen the show plays well on, within
  // nine tenths of `available` (the screen's; empty where not known), and
  // at least the least court.
  static QSize startSize(QSize available);

  desktop::DesktopCapture captureDesktop() REQUIRES(lock_) override;
  void commitBounds() REQUIRES(lock_) override;

 private:
  int afterTick() REQUIRES(lock_) override { return 0; }
  std::optional<gif::Millis> nextFrameDue() REQUIRES(lock_) override;
  void showNextFrame() REQUIRES(lock_) override;
  void openBox(const std::string& text) EXCLUDES(lock_) override;
  // The view is `window` pixels large now: its scale and the court follow.
  void viewResized(QSize window) EXCLUDES(lock_);
  // The view's scale, the court and the program's picture for a view of
  // `window` pixels; the court.
  QSize takeWindowSize(QSize window) EXCLUDES(lock_);
  // The scene now, and `changed` (court pixels, null for all) drawn again.
  void redraw(const QRegion& changed) REQUIRES(lock_);
  // The scene as the program draws it itself, with the pictures it keeps
  // whole at scale 1 made for it.
  recorder::ShowScene sceneToDraw() REQUIRES(lock_);
  // `part` of the picture drawn from `s`, and no longer stale.
  void drawPicture(const recorder::ShowScene& s, const QRegion& part) REQUIRES(lock_);
  recorder::ShowScene scene() const REQUIRES(lock_);

  const Kind kind_;
  std::unique_ptr<ShowView> view_;              // user-interface thread only
  std::function<void(QMessageBox*)> boxShown_;  // read-only after start()
  struct Shared {
    std::optional<SpriteWindow> main, rightPaddle, leftPaddle, puck;
    std::optional<show::PuckAnimation> animation;
    recorder::ShowScene shown;  // as the view was last told
    Put put;                    // where the program draws itself
    QImage picture;             // what it drew, the view's size
    QRegion stale;              // of it, what changed since it was drawn
    bool takesParts = false;
    QImage puckWindow;  // drawn whole at scale 1, and the box it holds
    qint64 puckBoxKey = 0;
    QImage redWindow, whiteWindow;  // drawn whole at scale 1
    double scale = 1;
    QSize court;
    bool closed = false;
  } shared_ GUARDED_BY(lock_);
};

}  // namespace window_mode
