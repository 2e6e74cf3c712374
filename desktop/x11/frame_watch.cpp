#include "x11/frame_watch.h"

namespace x11 {

FrameWatch::Actions FrameWatch::framed(bool reframed, const Frame& now,
                                       const WindowProgress& progress) {
  if (reframed) {
    buildingLooksLeft_ = 20;
    settleLooksLeft_ = 10;
  }
  bool changed = false;
  return lookAtFrame(reframed, now, progress, &changed);
}

FrameWatch::Actions FrameWatch::lookAtFrame(bool reframed, const Frame& now,
                                            const WindowProgress& progress, bool* changed) {
  Actions actions;
  const Frame before = frame_;
  frame_ = now;
  const bool sameSides = now.left == before.left && now.right == before.right &&
                         now.top == before.top && now.bottom == before.bottom;
  // For the record of a follower found out of place: the sides it is
  // placed by, and whether the window manager told them or the tree.
  actions.traceSides = reframed || !sameSides;
  // Where the window manager puts the frame is learnt anew for a new frame,
  // and for one whose left or top side changed (extents told only after
  // the reparenting: enlightenment).
  if (reframed || now.left != before.left || now.top != before.top) {
    shift_.reframed(frame_);
    // A follower also looks itself, in case the window manager sends no
    // notice of the moves it makes (enlightenment, now and then); the bar
    // has its own looks after its placement.
    if (shift_.learning() && !progress.restored && !lookingAtPlace_) {
      lookingAtPlace_ = true;
      actions.rechecks.emplace_back(Recheck::Place, 150);
    }
  }
  if (frame_.building && buildingLooksLeft_ > 0) {
    // Looked at before the window manager finished the frame (i3 on a busy
    // machine): again a little later, for as long as a second.
    --buildingLooksLeft_;
    actions.rechecks.emplace_back(Recheck::Frame, 50);
  }
  // A frame read from the window tree (new or changed) is looked at again
  // 100 ms later: one caught while the window manager was still laying it
  // out (i3 once: a title bar 8 high around a paddle, which settled at 18,
  // and the paddle 10 pixels off from then on) is taken anew, with its
  // shift learnt anew. Until two looks agree, for up to a second after it
  // was framed.
  if (actions.traceSides && !frame_.fromExtents && !frame_.building && settleLooksLeft_ > 0 &&
      !settling_) {
    settling_ = true;
    actions.rechecks.emplace_back(Recheck::Settle, 100);
  }
  *changed = !sameSides;
  if (reframed) oversized_ = false, keptSizeLooks_ = 0;
  // A frame from the tree that kept its size while the client it holds
  // changed size, and is larger than asked, at two looks in a row: a
  // smaller client would only widen its sides again, look after look
  // (windowlab shrank the paddles to 1 x 1 so). The frame then stands
  // around a client of the window's size. One such look alone may have
  // come between the window manager's resizes of the client and of the
  // frame.
  if (!reframed && !sameSides && !now.fromExtents && !oversized_) {
    const auto client = [](const Frame& f) {
      return QSize(f.width - f.left - f.right, f.height - f.top - f.bottom);
    };
    const bool keptSize =
        now.width == before.width && now.height == before.height && client(now) != client(before) &&
        (now.width > progress.outer.width() || now.height > progress.outer.height());
    keptSizeLooks_ = keptSize ? keptSizeLooks_ + 1 : 0;
    if (keptSizeLooks_ == 2) oversized_ = actions.oversized = true;
  }
  // Extents told again as they were: herbstluftwm tells them anew after
  // every resize, which must not answer with another.
  if (!reframed && sameSides) return actions;
  // The bar keeps the place the window manager or the user gave it; only
  // its outer size is made right again. The followers move at every tick.
  actions.commit = true;
  actions.place = progress.placed && !progress.restored;
  actions.size = progress.sized;
  return actions;
}

FrameWatch::Actions FrameWatch::placeAsked(QPoint sent, const WindowProgress& progress) {
  Actions actions;
  // Where the frame is meant to go, whatever shift was added to it.
  meant_ = sent - shift_.shift();
  shift_.asked(sent);
  if (progress.restored && !placeChecked_) {
    // The bar is placed once, and moved and sized at the same time, which
    // the window manager answers with no synthetic ConfigureNotify: it
    // looks at its frame itself, twice, once the window manager has had a
    // while, and long before a user could have moved it; at the third
    // look, one still maximized or astray is managed anew.
    placeChecked_ = true;
    actions.rechecks = {
        {Recheck::BarPlace, 150}, {Recheck::BarPlace, 1000}, {Recheck::LastBarPlace, 2000}};
  }
  return actions;
}

FrameWatch::Actions FrameWatch::learn(QPoint outerCorner, const WindowProgress& progress) {
  Actions actions;
  if (!shift_.learning() || !progress.placed) return actions;
  if (shift_.look(outerCorner, frame_)) {
    actions.traceShift = actions.commit = actions.place = true;
  }
  actions.learningOver = !shift_.learning();
  return actions;
}

FrameWatch::Actions FrameWatch::adopt(PlacedCorner corner, const WindowProgress& progress) {
  Actions actions;
  if (!progress.placed || !shift_.adopt(corner, frame_)) return actions;
  actions.traceShift = actions.commit = actions.place = actions.learningOver = true;
  // Watched as a shift the looks told.
  actions.rechecks.emplace_back(Recheck::Place, 500);
  return actions;
}

bool FrameWatch::due(Recheck recheck, const WindowProgress& progress) {
  switch (recheck) {
    case Recheck::Frame:
      return true;
    case Recheck::Settle:
      settling_ = false;
      if (settleLooksLeft_ <= 0) return false;
      --settleLooksLeft_;
      return true;
    case Recheck::Place:
      if (shift_.watching() && progress.placed) return true;
      lookingAtPlace_ = false;
      return false;
    case Recheck::BarPlace:
    case Recheck::LastBarPlace:
      return true;
  }
  return false;
}

FrameWatch::Actions FrameWatch::frameRechecked(Recheck recheck, const Frame& now,
                                               const WindowProgress& progress) {
  bool changed = false;
  Actions actions = lookAtFrame(recheck == Recheck::Frame, now, progress, &changed);
  if (recheck == Recheck::Settle && !changed) settleLooksLeft_ = 0;  // two looks agree
  return actions;
}

FrameWatch::Actions FrameWatch::placeRechecked(QPoint outerCorner, const WindowProgress& progress) {
  Actions actions;
  if (shift_.learning()) {
    actions = learn(outerCorner, progress);
  } else if (shift_.look(outerCorner, frame_)) {
    // Watched after learning: the window manager has gone over to another
    // corner (fvwm, a second after it placed the window).
    actions.traceShift = actions.commit = actions.place = true;
  }
  if (shift_.watching()) {
    actions.rechecks.emplace_back(Recheck::Place, shift_.learning() ? 150 : 500);
  } else {
    lookingAtPlace_ = false;
  }
  return actions;
}

FrameWatch::Actions FrameWatch::barRechecked(Recheck recheck, const BarReading& now,
                                             const WindowProgress& progress) {
  const bool last = recheck == Recheck::LastBarPlace;
  const QPoint corner(now.frame.x, now.frame.y);
  // Against the place meant, not the one sent: a shift learnt from a frame
  // that then changed (herbstluftwm's first, around the whole tile) was
  // added to it.
  const bool astray = corner != meant_ || now.missized;
  // A size the window manager did not give is not for the shift to mend.
  if (shift_.learning() && !(last && (now.maximized || now.missized))) {
    Actions actions = learn(corner, progress);
    // Managed anew, the bar has no looks left but the two after its new map,
    // and a shift told by a frame needs two looks that agree: enlightenment
    // put the client area back where the window was left, the first look
    // came before the new frame, and the bar stayed the title bar's height
    // off. It looks on while the shift is learnt.
    if (remanaged_ && shift_.learning()) actions.rechecks.emplace_back(Recheck::BarPlace, 500);
    if (actions.place || !astray || now.maximized) return actions;
    // Astray, and no shift tells why: asked again, and managed anew at the
    // last look if the frame has not moved since it was last asked so.
    // xfwm4, given a bar it had maximized at its map, took the borders off
    // its frame and kept the client area where the bordered frame had put
    // it, 5, 5 off, and answered the place asked again by the bordered
    // frame's sides, which left it there. A window manager still catching
    // up (openbox with picom on a busy machine) moves the frame meanwhile,
    // and is left to settle.
    if (last && !remanaged_ && askedAgainAt_ == corner) {
      remanaged_ = true;
      actions.remanage = true;
    } else {
      askedAgainAt_ = corner;
      actions.commit = actions.place = actions.size = true;
    }
    return actions;
  }
  Actions actions;
  // Watched after learning, as a follower is: a shift learnt from the
  // window manager's answer to the map rather than to the place asked (cwm
  // told where it had mapped the bar, its border 1 off; fvwm3 the client
  // area where asked, before it went over to the frame) is unlearnt by two
  // looks that find the frame where asked since.
  if (shift_.look(corner, frame_)) {
    actions.traceShift = actions.commit = actions.place = true;
    return actions;
  }
  if (last && !remanaged_ && astray) {
    // Asked in vain: the window manager keeps it maximized (awesome), or
    // tiled as it was first managed (xmonad), which the asks cannot change.
    // Not for a state alone: enlightenment on a busy machine went on
    // listing the bar maximized, at its place and size, and a new map there
    // put it its title bar's height too high.
    remanaged_ = true;
    actions.remanage = true;
    return actions;
  }
  // Still or again maximized: the window's state changes see to it.
  if (now.maximized) return actions;
  if (astray) {
    // Some window managers put a window they restore back where and as
    // large as it was before it was maximized, after the bounds it asked
    // for (kwin now and then): it asks again.
    actions.commit = actions.place = actions.size = true;
  }
  return actions;
}

FrameWatch::Actions FrameWatch::mappedAgain(const WindowProgress& progress) {
  Actions actions;
  if (progress.restored) actions.rechecks = {{Recheck::BarPlace, 150}, {Recheck::BarPlace, 1000}};
  return actions;
}

}  // namespace x11
