// The program's handlers, written against the Platform layer: start-up of the
// rally (FormCreate), the game tick that moves the follower windows
// (TimerSpelTimer), the turn into the control bar (Timer1Timer) and the
// "About" (Button2Click) and "Close" (Button1Click) buttons. One at a time:
// the program runs each with its lock held (the game tick on a thread of its
// own), so no two overlap. Button2Click only asks for the box: it opens once
// the handler has ended, and while it is open the ticks, the bar timer and
// the other handlers go on running.
#pragma once

#include <QSize>
#include <string>

#include "desktop/platform.h"
#include "rally/rally.h"
#include "show/descriptions.h"

namespace desktop {

class MainFormHandlers {
 public:
  // `SpGreen` and `SpRed` take the size of their pictures where both sides
  // are positive; the puck keeps its 20 x 20.
  explicit MainFormHandlers(Platform& platform, QSize greenPicture = {10, 60},
                            QSize redPicture = {10, 60});

  // Capture the desktop for its size, seed, serve on the 1024 x 768 court,
  // then give the court the desktop's size.
  void FormCreate();
  // One game step, then the twelve bound assignments of the followers.
  void TimerSpelTimer();
  // Restore and become the 200 x 60 bar at the top centre; once.
  void Timer1Timer();
  void Button2Click();  // "About"
  void Button1Click();  // "Close"
  // The desktop the show plays on is now `court` large (court pixels): the
  // court takes that size from the next tick on, and the bar, once made,
  // goes to the new top centre; the sprites stay where they are, and the
  // rally turns them at the new margins. REQUIRES: courtFits(court), and
  // FormCreate done.
  void resizeCourt(QSize court);
  // Whether `court` can take the show (kLeastCourt at least) and differs
  // from the court now.
  bool courtFits(QSize court) const;

  const rally::Rally& rally() const { return rally_; }
  QSize desktopSize() const { return desktopSize_; }

 private:
  Platform& platform_;
  WindowBounds mainWindow_, rightPaddleWindow_, leftPaddleWindow_, puckWindow_;
  rally::Rally rally_;
  rally::SeededRandom random_{0};
  QSize desktopSize_ = show::kDesktopSizeBeforeCapture;
  bool barMade_ = false;  // Timer1Timer has run
};

}  // namespace desktop
