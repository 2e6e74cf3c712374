#include "x11/shift_learner.h"

namespace x11 {

PlacementAnswer placementAnswer(QPoint asked, QPoint outerCorner, const Frame& frame) {
  const QPoint shift = asked - outerCorner;
  if (shift.isNull()) return {PlacementAnswer::Kind::AsAsked, {}};
  // The client area where the frame was asked (i3), or the frame's inside
  // corner (twm).
  if (shift == QPoint(frame.left, frame.top) || shift == QPoint(frame.border, frame.border)) {
    return {PlacementAnswer::Kind::Shifted, shift};
  }
  return {PlacementAnswer::Kind::Unknown, {}};
}

namespace {

std::optional<PlacedCorner> cornerOf(QPoint shift, const Frame& frame) {
  if (shift.isNull()) return std::nullopt;
  return shift == QPoint(frame.left, frame.top) ? PlacedCorner::Client : PlacedCorner::Inside;
}

}  // namespace

void ShiftLearner::reframed(const Frame& frame) {
  shift_ = {};
  placedCorner_.reset();
  learning_ = frame.left != 0 || frame.top != 0;
  looksLeft_ = 20;
  rechecksLeft_ = 0;
  // A frame the window manager tells, and the tree holds, is one a window
  // manager that follows ICCCM places as asked: a shift is believed only
  // when two looks in a row tell it (fvwm puts the client area where
  // asked; xfwm4 on a busy machine has answered an older request once).
  needed_ = frame.fromExtents && !frame.unseen ? 2 : 1;
  seen_ = 0;
}

void ShiftLearner::asked(QPoint place) {
  if (askedCount_ > 0 && asked_[(askedCount_ - 1) % kRemembered] == place) return;
  asked_[askedCount_++ % kRemembered] = place;
}

bool ShiftLearner::look(QPoint outerCorner, const Frame& frame) {
  if (!watching()) return false;
  PlacementAnswer news{PlacementAnswer::Kind::Unknown, {}};
  const std::size_t kept = std::min(askedCount_, kRemembered);
  for (std::size_t back = 1; back <= kept && news.kind == PlacementAnswer::Kind::Unknown; ++back) {
    news = placementAnswer(asked_[(askedCount_ - back) % kRemembered], outerCorner, frame);
  }
  if (!learning_) return recheck(news, frame);
  switch (news.kind) {
    case PlacementAnswer::Kind::AsAsked:
      // Believed from two looks in a row: the first look at a frame may
      // find it where the window manager put it as it mapped the window,
      // not where it answers a request (enlightenment puts a window mapped
      // anew where it was, and the client area where asked from then on).
      if (!agreeing({}, 2)) break;
      stopLearning();
      return false;
    case PlacementAnswer::Kind::Shifted:
      if (!agreeing(news.shift, needed_)) break;
      stopLearning();
      shift_ = news.shift;
      placedCorner_ = cornerOf(shift_, frame);
      return true;
    case PlacementAnswer::Kind::Unknown:
      seen_ = 0;
      break;
  }
  if (--looksLeft_ == 0) stopLearning();
  return false;
}

void ShiftLearner::stopLearning() {
  learning_ = false;
  rechecksLeft_ = kRechecks;
  seen_ = 0;
}

bool ShiftLearner::adopt(PlacedCorner corner, const Frame& frame) {
  const QPoint shift = corner == PlacedCorner::Client ? QPoint(frame.left, frame.top)
                                                      : QPoint(frame.border, frame.border);
  // A frame without that corner apart from its outer one learns on.
  if (!learning_ || shift.isNull()) return false;
  stopLearning();
  shift_ = shift;
  placedCorner_ = corner;
  return true;
}

bool ShiftLearner::recheck(const PlacementAnswer& news, const Frame& frame) {
  --rechecksLeft_;
  if (news.kind == PlacementAnswer::Kind::Unknown) return false;
  if (news.shift == shift_) {
    seen_ = 0;
    return false;
  }
  if (!agreeing(news.shift, 2)) return false;
  seen_ = 0;
  shift_ = news.shift;
  placedCorner_ = cornerOf(shift_, frame);
  // Watched anew, as a shift just learnt: one changed late in the watch
  // (windowlab, holding a frame inside the screen, once seemed to put the
  // puck's client area where asked, 7 s after the start) would else stay.
  rechecksLeft_ = kRechecks;
  return true;
}

bool ShiftLearner::agreeing(QPoint shift, int needed) {
  seen_ = shift == candidate_ ? seen_ + 1 : 1;
  candidate_ = shift;
  return seen_ >= needed;
}

}  // namespace x11
