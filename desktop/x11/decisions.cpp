#include "x11/decisions.h"

#include <algorithm>
#include <cmath>

namespace x11 {

int toXPixels(int courtPixels, double scale) {
  return static_cast<int>(std::lround(courtPixels * scale));
}

// REQUIRES: `scale` is not zero. At a scale of 1 or more a court pixel survives the trip out and
// back: 125 at 1.5 becomes 188, and 188 / 1.5 = 125.33 gives 125.
int toCourtPixels(int xPixels, double scale) {
  return static_cast<int>(std::lround(xPixels / scale));
}

// The outer size is scaled before the frame is taken off. 200 x 60 at scale 2 in a frame of 1, 1,
// 20, 1 gives 398 x 99. Where the minimum height wins, the framed window ends up taller than
// `outer`.
QSize clientSizeFor(QSize outer, const Frame& frame, int minimumClientHeight, double scale) {
  // The frame is the window manager's, in X pixels.
  return {std::max(1, toXPixels(outer.width(), scale) - frame.left - frame.right),
          std::max(toXPixels(minimumClientHeight, scale),
                   toXPixels(outer.height(), scale) - frame.top - frame.bottom)};
}

std::optional<Frame> frameFromExtents(const std::array<std::uint32_t, 4>& extents, QPoint client,
                                      QSize clientSize) {
  Frame f;
  // The signed casts let the check below catch nonsense: 0xfffffec9 becomes -311 instead of a huge
  // width.
  f.left = static_cast<std::int32_t>(extents[0]);
  f.right = static_cast<std::int32_t>(extents[1]);
  f.top = static_cast<std::int32_t>(extents[2]);
  f.bottom = static_cast<std::int32_t>(extents[3]);
  if (f.left < 0 || f.right < 0 || f.top < 0 || f.bottom < 0) return std::nullopt;
  f.x = client.x() - f.left;
  f.y = client.y() - f.top;
  f.width = clientSize.width() + f.left + f.right;
  f.height = clientSize.height() + f.top + f.bottom;
  f.fromExtents = true;
  return f;
}

Frame frameFromTree(QPoint client, QSize clientSize, bool reparented, QPoint outer, QSize outerSize,
                    int border) {
  Frame f;
  // A child of the root window: its place is in root coordinates, and it is
  // the top-left corner of its border.
  f.border = border;
  // Without a reparenting ancestor `outer` is ignored, and the border is stepped back over from
  // the client's corner.
  f.x = reparented ? outer.x() : client.x() - border;
  f.y = reparented ? outer.y() : client.y() - border;
  f.width = outerSize.width() + 2 * border;
  f.height = outerSize.height() + 2 * border;
  f.left = client.x() - f.x;
  f.top = client.y() - f.y;
  // Right and bottom are what remains, so a client that sticks out makes them negative: 200 wide
  // at the left edge of a 50 wide ancestor gives -150.
  f.right = f.width - f.left - clientSize.width();
  f.bottom = f.height - f.top - clientSize.height();
  if (f.left < 0 || f.right < 0 || f.top < 0 || f.bottom < 0) {
    // An ancestor that does not hold the client: a frame the window manager
    // is still building. No frame, until it says otherwise.
    return {client.x(), client.y(), clientSize.width(), clientSize.height(), 0, 0, 0, 0, 0,
            false,      true};
  }
  return f;
}

Frame chooseFrame(const std::optional<Frame>& told, const Frame& tree, QSize outer) {
  if (!told) return tree;
  if (told->left + told->right >= outer.width() || told->top + told->bottom >= outer.height()) {
    return tree;
  }
  // This must come before the test for a visible frame: a building tree has zero sides and would
  // otherwise mark the extents as unseen.
  if (tree.building) return *told;
  const int b = tree.border;
  // Sides equal to the border show only that border, which an unframed window can have too.
  const bool treeShowsFrame = tree.left > b || tree.right > b || tree.top > b || tree.bottom > b;
  const bool fits = told->left <= tree.left && told->right <= tree.right && told->top <= tree.top &&
                    told->bottom <= tree.bottom;
  if (treeShowsFrame) return fits ? *told : tree;
  Frame unseen = *told;
  unseen.unseen = true;
  return unseen;
}

PlacementNews placementNews(QPoint asked, QPoint outerCorner, const Frame& frame) {
  const QPoint shift = asked - outerCorner;
  // Tested first, since with a border of 0 the comparison below would take a zero shift for
  // Shifted.
  if (shift.isNull()) return {PlacementNews::Kind::AsAsked, {}};
  // The client area where the frame was asked (i3), or the frame's inside
  // corner (twm).
  if (shift == QPoint(frame.left, frame.top) || shift == QPoint(frame.border, frame.border)) {
    return {PlacementNews::Kind::Shifted, shift};
  }
  return {PlacementNews::Kind::Unknown, {}};
}

void ShiftLearner::reframed(const Frame& frame) {
  shift_ = {};
  learning_ = frame.left != 0 || frame.top != 0;
  looksLeft_ = 20;
  rechecksLeft_ = 0;
  // A frame the window manager tells, and the tree holds, is one a window
  // manager that follows ICCCM places as asked: a shift is believed only
  // when two looks in a row tell it (fvwm puts the client area where
  // asked; xfwm4 on a busy machine has answered an older request once).
  needed_ = frame.fromExtents && !frame.unseen ? 2 : 1;
  // `candidate_` can keep its old value: from a count of 0, the next look counts as 1 whether it
  // matches or not.
  seen_ = 0;
}

void ShiftLearner::asked(QPoint place) {
  // A repeat of the newest place is not stored, so asking again does not push older places out of
  // the ring.
  if (askedCount_ > 0 && asked_[(askedCount_ - 1) % kRemembered] == place) return;
  asked_[askedCount_++ % kRemembered] = place;
}

bool ShiftLearner::look(QPoint outerCorner, const Frame& frame) {
  if (!watching()) return false;
  PlacementNews news{PlacementNews::Kind::Unknown, {}};
  const std::size_t kept = std::min(askedCount_, kRemembered);
  for (std::size_t back = 1; back <= kept && news.kind == PlacementNews::Kind::Unknown; ++back) {
    news = placementNews(asked_[(askedCount_ - back) % kRemembered], outerCorner, frame);
  }
  if (!learning_) return recheck(news);
  switch (news.kind) {
    case PlacementNews::Kind::AsAsked:
      // Believed from two looks in a row: the first look at a frame may
      // find it where the window manager put it as it mapped the window,
      // not where it answers a request (enlightenment puts a window mapped
      // anew where it was, and the client area where asked from then on).
      if (!agreeing({}, 2)) break;
      stopLearning();
      return false;
    case PlacementNews::Kind::Shifted:
      if (!agreeing(news.shift, needed_)) break;
      stopLearning();
      shift_ = news.shift;
      return true;
    case PlacementNews::Kind::Unknown:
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

bool ShiftLearner::recheck(const PlacementNews& news) {
  --rechecksLeft_;
  // Unlike in learning, a look that tells nothing leaves the row unbroken, though it has used up a
  // recheck.
  if (news.kind == PlacementNews::Kind::Unknown) return false;
  // AsAsked carries a zero shift, so it confirms a learnt shift of none, or counts towards
  // dropping another one.
  if (news.shift == shift_) {
    seen_ = 0;
    return false;
  }
  if (!agreeing(news.shift, 2)) return false;
  seen_ = 0;
  shift_ = news.shift;
  return true;
}

bool ShiftLearner::agreeing(QPoint shift, int needed) {
  seen_ = shift == candidate_ ? seen_ + 1 : 1;
  candidate_ = shift;
  return seen_ >= needed;
}

StateNews stateNews(const std::vector<xcb_atom_t>& states, const StateAtoms& atoms) {
  StateNews news;
  for (const xcb_atom_t state : states) {
    // An atom that could not be interned is XCB_ATOM_NONE in `atoms` as well, and would match
    // here.
    if (state == XCB_ATOM_NONE) continue;
    news.demandsAttention |= state == atoms.demandsAttention;
    news.hidden |= state == atoms.hidden;
    news.maximized |= state == atoms.maximizedVert || state == atoms.maximizedHorz;
  }
  return news;
}

std::vector<xcb_atom_t> missingStates(const std::vector<xcb_atom_t>& wanted,
                                      const std::vector<xcb_atom_t>& states,
                                      const std::vector<xcb_atom_t>& supported) {
  std::vector<xcb_atom_t> missing;
  for (const xcb_atom_t state : wanted) {
    if (state != XCB_ATOM_NONE && !holds(states, state) && holds(supported, state)) {
      missing.push_back(state);
    }
  }
  return missing;
}

std::vector<xcb_window_t> buriedUnder(const std::vector<xcb_window_t>& stacking,
                                      xcb_window_t active, const std::vector<xcb_window_t>& ours) {
  std::vector<xcb_window_t> buried;
  const auto top = std::find(stacking.begin(), stacking.end(), active);
  // Without this, an unlisted active window would make the whole list count as below it.
  if (top == stacking.end()) return buried;
  for (auto w = stacking.begin(); w != top; ++w) {
    if (std::find(ours.begin(), ours.end(), *w) != ours.end()) buried.push_back(*w);
  }
  return buried;
}

std::array<std::uint32_t, 18> fixedSizeHints(QSize client) {
  constexpr std::uint32_t kProgramPosition = 1u << 2, kMinimum = 1u << 4, kMaximum = 1u << 5,
                          kGravity = 1u << 9;
  std::array<std::uint32_t, 18> hints{};
  // Each field filled in below needs its flag here. The position flag goes without coordinates,
  // whose words stay 0.
  hints[0] = kProgramPosition | kMinimum | kMaximum | kGravity;
  hints[5] = hints[7] = static_cast<std::uint32_t>(client.width());
  hints[6] = hints[8] = static_cast<std::uint32_t>(client.height());
  hints[17] = XCB_GRAVITY_NORTH_WEST;
  return hints;
}

std::vector<xcb_atom_t> withoutTakeFocus(const std::vector<xcb_atom_t>& protocols,
                                         xcb_atom_t takeFocus) {
  std::vector<xcb_atom_t> kept;
  for (const xcb_atom_t protocol : protocols) {
    if (protocol != takeFocus) kept.push_back(protocol);
  }
  return kept;
}

Notice noticeOf(const xcb_generic_event_t& event, xcb_atom_t frameExtents, xcb_atom_t wmState,
                xcb_atom_t icccmState) {
  Notice n;
  // The top bit marks an event sent by a client; masked off, synthetic and real events reach the
  // same case.
  switch (event.response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY:
      n.kind = Notice::Kind::Reframed;
      n.window = reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window;
      break;
    case XCB_MAP_NOTIFY:
      n.kind = Notice::Kind::Mapped;
      n.window = reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
      break;
    case XCB_UNMAP_NOTIFY:
      n.kind = Notice::Kind::Unmapped;
      n.window = reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window;
      break;
    case XCB_CONFIGURE_NOTIFY: {
      const auto& c = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      n.kind = Notice::Kind::Configured;
      n.window = c.window;
      n.place = QPoint(c.x, c.y);
      n.size = QSize(c.width, c.height);
      n.border = c.border_width;
      n.fromWindowManager = (event.response_type & 0x80) != 0;
      break;
    }
    case XCB_EXPOSE:
      n.kind = Notice::Kind::Exposed;
      n.window = reinterpret_cast<const xcb_expose_event_t&>(event).window;
      break;
    case XCB_PROPERTY_NOTIFY: {
      const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (p.atom == XCB_ATOM_NONE) break;
      if (p.atom == frameExtents) n.kind = Notice::Kind::ExtentsChanged;
      if (p.atom == wmState || p.atom == icccmState) n.kind = Notice::Kind::StateChanged;
      // Set for other properties too, so `kind` has to be checked before `window` means news.
      n.window = p.window;
      break;
    }
    default:
      break;
  }
  return n;
}

}  // namespace x11
