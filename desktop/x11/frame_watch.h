// Where the window manager puts one of the program's windows, learnt and
// watched over time: the frame around it (looked at again while the window
// manager is still building or laying it out), the shift to add to every
// place asked (ShiftLearner), the follower's looks at where its frame
// landed, the bar's checks of its place after it is placed, and when the
// bar is to be withdrawn and mapped again. A pure state machine: the window
// feeds it what it read from the server and carries out the Actions it
// returns. No connection here; the table tests drive it.
#pragma once

#include <QPoint>
#include <QSize>
#include <optional>
#include <utility>
#include <vector>

#include "x11/frames.h"
#include "x11/shift_learner.h"

namespace x11 {

class FrameWatch {
 public:
  // The rechecks the watch asks for: a look at the frame or at where it
  // landed, some milliseconds later.
  enum class Recheck {
    Frame,         // the frame again, as framed anew: it was still being built
    Settle,        // the frame again: one read from the tree may still be laid out
    Place,         // where a follower's frame landed
    BarPlace,      // where the bar's frame landed, after its placement
    LastBarPlace,  // the same, the last time: one still astray is managed anew
  };
  // What the window is to do.
  struct Actions {
    bool traceSides = false;  // the frame's sides are new or changed
    bool traceShift = false;  // the shift is new
    // Send the bounds again, the place and the size where marked, and
    // flush: commit() whatever is marked.
    bool commit = false, place = false, size = false;
    bool oversized = false;                              // the frame is found oversized()
    bool learningOver = false;                           // the shift is learnt or given up
    bool remanage = false;                               // withdraw the window and map it again
    std::vector<std::pair<Recheck, int>> rechecks = {};  // each due that many ms from now
    bool operator==(const Actions&) const = default;
  };
  // The window's own state that the actions depend on.
  struct WindowProgress {
    bool placed = false;    // its place asked at least once
    bool sized = false;     // its size asked at least once
    bool restored = false;  // the bar (the main window once restored)
    QSize outer;            // the outer size wanted, in X pixels
  };
  // What a look at the bar's place found: its frame, whether the window
  // manager keeps it maximized, and whether its size is not the one asked.
  struct BarReading {
    Frame frame;
    bool maximized = false, missized = false;
  };

  const Frame& frame() const { return frame_; }
  QPoint shift() const { return shift_.shift(); }
  std::optional<PlacedCorner> placedCorner() const { return shift_.placedCorner(); }
  bool learning() const { return shift_.learning(); }
  // The window manager keeps the frame larger than asked whatever the
  // client's size (a minimum frame size: windowlab's 100 x 125): the
  // frame's sides no longer say what the client may have, and the client
  // is given the window's whole outer size. Until the window is framed anew.
  bool oversized() const { return oversized_; }

  // The window manager framed the window anew (`reframed`) or changed its
  // frame's extents or the window's border, and `now` is the frame read
  // since.
  Actions framed(bool reframed, const Frame& now, const WindowProgress& progress);
  // The frame read for the bar at its restore, where it is taken as is.
  void restored(const Frame& now) { frame_ = now; }
  // Another window of the same window manager learnt that it puts
  // `corner` where asked: taken while this one is still learning
  // (ShiftLearner::adopt), and the place asked again.
  Actions adopt(PlacedCorner corner, const WindowProgress& progress);
  // The window's place was asked at `sent` (the shift included).
  Actions placeAsked(QPoint sent, const WindowProgress& progress);
  // The window manager told where it put the client area (a synthetic
  // ConfigureNotify): the frame's outer corner is `outerCorner`.
  Actions toldPlace(QPoint outerCorner, const WindowProgress& progress) {
    return learn(outerCorner, progress);
  }
  // A recheck asked for in Actions::rechecks is due. Whether it is still wanted
  // (the window must not be closed): then the window reads what it needs
  // and calls the matching one below.
  bool due(Recheck recheck, const WindowProgress& progress);
  Actions frameRechecked(Recheck recheck, const Frame& now,
                         const WindowProgress& progress);                      // Frame, Settle
  Actions placeRechecked(QPoint outerCorner, const WindowProgress& progress);  // Place
  Actions barRechecked(Recheck recheck, const BarReading& now,
                       const WindowProgress& progress);  // BarPlace, LastBarPlace
  // The window was withdrawn and mapped again as a new window.
  Actions mappedAgain(const WindowProgress& progress);

 private:
  // One look at the frame; `changed` says whether its sides changed.
  Actions lookAtFrame(bool reframed, const Frame& now, const WindowProgress& progress,
                      bool* changed);
  Actions learn(QPoint outerCorner, const WindowProgress& progress);

  Frame frame_;
  ShiftLearner shift_;
  QPoint meant_;               // the last place asked, without the shift added to it
  int buildingLooksLeft_ = 0;  // looks again at a frame still being built
  int settleLooksLeft_ = 0;    // Settle looks left
  bool settling_ = false;      // a Settle look is due
  bool lookingAtPlace_ = false;
  bool placeChecked_ = false, remanaged_ = false;
  bool oversized_ = false;
  int keptSizeLooks_ = 0;  // looks in a row at a frame that kept its size, larger than asked
  // Where a bar look found the frame astray, with no shift to tell why,
  // and asked again.
  std::optional<QPoint> askedAgainAt_;
};

}  // namespace x11
