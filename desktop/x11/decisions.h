// The decisions the X11 backend takes from what the X server and the window
// manager say, as pure functions of their answers: pixels, frames, where a
// window manager puts a frame, and which events are news for which window.
// No connection, no Qt widgets; the table tests drive them.
#pragma once

#include <xcb/xcb.h>

#include <QPoint>
#include <QSize>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace x11 {

// The frame a window manager put around a client window: the outer
// rectangle in root coordinates, borders included, and how far the client
// area lies inside it on each side.
struct Frame {
  int x = 0, y = 0, width = 0, height = 0;
  int left = 0, right = 0, top = 0, bottom = 0;
  int border = 0;            // the frame window's own X border
  bool fromExtents = false;  // told by _NET_FRAME_EXTENTS, not found in the tree
  // Found in the tree around a client it does not hold yet: a frame the
  // window manager is still building, taken for none until it is done.
  bool building = false;
  // Told by the extents where the tree shows no frame at all: drawn by a
  // compositor (enlightenment), so the window manager may place it its own way.
  bool unseen = false;
  bool operator==(const Frame&) const = default;
};

// Court pixels to X pixels at `scale` X pixels a court pixel, rounded to
// the nearest (halves away from zero), and back.
int toXPixels(int courtPixels, double scale);
int toCourtPixels(int xPixels, double scale);

// The client size, in X pixels, that makes the outer size `outer` (court
// pixels) within `frame`: at least one pixel wide and `minimumClientHeight`
// court pixels high, whatever the frame takes.
QSize clientSizeFor(QSize outer, const Frame& frame, int minimumClientHeight, double scale);

// The frame told by _NET_FRAME_EXTENTS (left, right, top, bottom) around a
// client area at `client` (root coordinates) of `clientSize`; nullopt where
// the extents make no sense (a side that is negative as a signed value), so
// that the window tree is asked instead.
std::optional<Frame> frameFromExtents(const std::array<std::uint32_t, 4>& extents, QPoint client,
                                      QSize clientSize);

// The frame found in the window tree: `client` and `clientSize` as above;
// `outer` and `outerSize` the window's ancestor among the root window's
// children, the top-left corner of its border and its size within the
// border, `border` that border's width; `reparented` whether there is such
// an ancestor other than the window itself. A frame that does not hold the
// client is no frame, and `building`.
Frame frameFromTree(QPoint client, QSize clientSize, bool reparented, QPoint outer, QSize outerSize,
                    int border);

// The frame of both answers, for a window meant to be `outer` large (X
// pixels): `told` (frameFromExtents, if published and sane) unless it
// leaves the window no client area on an axis, or the window tree shows a
// frame (a side wider than the frame window's border) that it does not fit
// on some side (a frame window may hold invisible borders besides, as
// mutter's does); else the tree's. Where the tree shows none, decorations
// may be drawn by a compositor (enlightenment: a container of the client's
// size, its title bar told by the extents). A window manager may publish
// extents that have nothing to do with the frame (herbstluftwm: 73, 73,
// 22, 4 around a paddle, changing with every resize). Where the tree's
// frame is still being built, the extents are taken as told.
Frame chooseFrame(const std::optional<Frame>& told, const Frame& tree, QSize outer);

// What one look at where a frame's outer corner landed (`outerCorner`),
// against where it was asked to go (`asked`), tells of the window manager.
struct PlacementNews {
  enum class Kind {
    AsAsked,  // the frame goes where it is asked (ICCCM's north-west gravity)
    Shifted,  // it puts another corner there: ask `shift` further on from now
    Unknown,  // a place of its own, or an answer to an older request
  } kind;
  QPoint shift;
  bool operator==(const PlacementNews&) const = default;
};
PlacementNews placementNews(QPoint asked, QPoint outerCorner, const Frame& frame);

// Learns, look by look, where the window manager puts a frame it is asked
// to place (placementNews), and so the shift to add to every place asked
// from then on. It learns about a frame that lies around the client area on
// the left or at the top (no shift only from two looks in a row that find
// the frame where asked, and of a told frame the tree holds, a shift only
// from two looks in a row that agree), and gives up after 20
// looks that tell nothing. A busy window manager answers requests late
// (fvwm ten behind, for half a second): a look is matched against the last
// few places asked, newest first. After that, kRechecks looks more are
// watched: two in a row that tell another shift than the one learnt change
// it (fvwm has gone over from the client area where asked to the frame, and
// back, a second after it first placed a window).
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

 private:
  static constexpr std::size_t kRemembered = 64;
  static constexpr int kRechecks = 20;
  void stopLearning();
  bool recheck(const PlacementNews& news);  // one look after learning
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
};

// What a window's _NET_WM_STATE tells the program.
struct StateAtoms {
  xcb_atom_t demandsAttention, hidden, maximizedVert, maximizedHorz;
};
struct StateNews {
  bool demandsAttention = false;  // to be asked away: none of ours asks for it
  bool hidden = false;            // minimized
  bool maximized = false;         // either way
  bool operator==(const StateNews&) const = default;
};
StateNews stateNews(const std::vector<xcb_atom_t>& states, const StateAtoms& atoms);

// Whether `atoms` (a property's atoms or windows) holds `atom`.
inline bool holds(const std::vector<std::uint32_t>& atoms, std::uint32_t atom) {
  return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// The states of `wanted` that a window lacks in `states` and the window
// manager lists as supported, in the order wanted: to be asked for again
// (wmaker drops them at the map; enlightenment some of them).
std::vector<xcb_atom_t> missingStates(const std::vector<xcb_atom_t>& wanted,
                                      const std::vector<xcb_atom_t>& states,
                                      const std::vector<xcb_atom_t>& supported);

// Of `ours`, the windows that `stacking` (_NET_CLIENT_LIST_STACKING, bottom
// to top) lists below `active`: a window manager that lets an activated
// window cover a window that stays on top (muffin, budgie-wm, mutter now
// and then) is to be asked to raise them again.
std::vector<xcb_window_t> buriedUnder(const std::vector<xcb_window_t>& stacking,
                                      xcb_window_t active, const std::vector<xcb_window_t>& ours);

// WM_NORMAL_HINTS for a window of the fixed client size `client`: program
// position, minimum = maximum = the size, north-west gravity.
std::array<std::uint32_t, 18> fixedSizeHints(QSize client);

// WM_PROTOCOLS without WM_TAKE_FOCUS: with it a window counts as focusable
// ("globally active") whatever its input hint says.
std::vector<xcb_atom_t> withoutTakeFocus(const std::vector<xcb_atom_t>& protocols,
                                         xcb_atom_t takeFocus);

// An X event as news about one window. `window` is the window it is about.
struct Notice {
  enum class Kind {
    None,      // nothing the program follows
    Reframed,  // reparented: a new frame, or none
    Mapped,
    Unmapped,
    Configured,  // `place` (root coordinates where from the window manager), `size`
    Exposed,
    ExtentsChanged,  // _NET_FRAME_EXTENTS
    StateChanged,    // _NET_WM_STATE
  } kind = Kind::None;
  xcb_window_t window = XCB_WINDOW_NONE;
  QPoint place;
  QSize size;
  int border = 0;                  // the window's X border
  bool fromWindowManager = false;  // a synthetic event (ICCCM's ConfigureNotify)
};
// `wmState` is _NET_WM_STATE's atom, `icccmState` WM_STATE's: both are news
// of the window's state (enlightenment tells a minimized window by the
// latter alone).
Notice noticeOf(const xcb_generic_event_t& event, xcb_atom_t frameExtents, xcb_atom_t wmState,
                xcb_atom_t icccmState = XCB_ATOM_NONE);

// Whether Qt may be spared a ConfigureNotify: a follower's that only
// moved it (Qt would ask for the frame margins again, a round trip, to
// update a place nothing reads). The main window's reach Qt always.
enum class Role { Main, Follower };
inline bool spareQt(Role role, bool sizeUnchanged) {
  return role == Role::Follower && sizeUnchanged;
}

}  // namespace x11
