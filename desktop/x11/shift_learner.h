// Where a window manager puts a frame it is asked to place, learnt look by
// look: what one look at the frame's outer corner says (PlacementAnswer),
// and the shift to add to every place asked from then on (ShiftLearner).
// A pure state machine; the table tests drive it.
#pragma once

#include <QPoint>
#include <array>
#include <cstddef>
#include <optional>

#include "x11/frames.h"

namespace x11 {

// What one look at where a frame's outer corner landed (`outerCorner`),
// against where it was asked to go (`asked`), tells of the window manager.
struct PlacementAnswer {
  enum class Kind {
    AsAsked,  // the frame goes where it is asked (ICCCM's north-west gravity)
    Shifted,  // it puts another corner there: ask `shift` further on from now
    Unknown,  // a place of its own, or an answer to an older request
  } kind;
  QPoint shift;
  bool operator==(const PlacementAnswer&) const = default;
};
PlacementAnswer placementAnswer(QPoint asked, QPoint outerCorner, const Frame& frame);

// Learns, look by look, where the window manager puts a frame it is asked
// to place (placementAnswer), and so the shift to add to every place asked
// from then on. It learns about a frame that lies around the client area on
// the left or at the top (no shift only from two looks in a row that find
// the frame where asked, and of a told frame the tree holds, a shift only
// from two looks in a row that agree), and gives up after 20
// looks that tell nothing. A busy window manager answers requests late
// (fvwm ten behind, for half a second): a look is matched against the last
// few places asked, newest first. After that, kRechecks looks more are
// watched: two in a row that tell another shift than the one learnt change
// it (fvwm has gone over from the client area where asked to the frame, and
// back, a second after it first placed a window), and the shift so changed
// is watched for kRechecks looks again.
// The corner of its frame a window manager puts where the frame is asked,
// of the two a shift tells: the client area's (i3, enlightenment) or the
// inside corner, within the frame window's border (twm, windowlab).
enum class PlacedCorner { Client, Inside };

class ShiftLearner {
 public:
  // The window was framed anew: the shift is none until learnt again.
  void reframed(const Frame& frame);
  bool learning() const { return learning_; }
  // Learning, or watching the looks after it.
  bool watching() const { return learning_ || rechecksLeft_ > 0; }
  QPoint shift() const { return shift_; }
  // A place asked of the window manager, the shift included.
  void asked(QPoint place);
  // One look at where the frame's outer corner landed. Whether the shift
  // changed: the place is to be asked again.
  bool look(QPoint outerCorner, const Frame& frame);
  // The corner the shift puts where asked; none with no shift.
  std::optional<PlacedCorner> placedCorner() const { return placedCorner_; }
  // While learning, the shift that puts `corner` of `frame` where asked,
  // learnt elsewhere (another window of the same window manager), taken as
  // if looks had told it: watched from now on. Whether it was taken: not
  // after learning, nor where that corner is the frame's outer one.
  bool adopt(PlacedCorner corner, const Frame& frame);

 private:
  static constexpr std::size_t kRemembered = 64;
  static constexpr int kRechecks = 20;
  void stopLearning();
  bool recheck(const PlacementAnswer& news, const Frame& frame);  // one look after learning
  // One more look that tells `shift`: whether `needed` in a row have told it.
  bool agreeing(QPoint shift, int needed);
  int rechecksLeft_ = 0;
  std::array<QPoint, kRemembered> asked_{};  // a ring: the last kRemembered asked
  std::size_t askedCount_ = 0;               // asked in all
  bool learning_ = false;
  int looksLeft_ = 0;
  int needed_ = 1, seen_ = 0;  // looks in a row that must tell the same shift
  QPoint candidate_;
  QPoint shift_;
  std::optional<PlacedCorner> placedCorner_;
};

}  // namespace x11
