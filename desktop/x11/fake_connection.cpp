/*
 * Answers the Connection interface from maps in memory. Calls that change something are recorded
 * through sent(), and some also update the maps, so a later question sees their effect;
 * configure() is only recorded, and frames and corners stay as the test set them. Questions read
 * the maps and count a round trip. The test's own setters write the properties directly, which
 * keeps them out of the recorded requests.
 */
#include "x11/fake_connection.h"

#include <bit>

namespace x11 {

using Kind = FakeConnection::Request::Kind;

// The count is kept beside the list because takeRequests() and takeRequestCount() each reset only
// their own: a test can read one without disturbing the other.
void FakeConnection::sent(Request request) {
  requests_.push_back(std::move(request));
  ++requestCount_;
}

// The first name asked gets 100, the next 101, and a name asked again keeps its number. Entries
// are never removed, so the map's size gives a fresh number each time.
xcb_atom_t FakeConnection::atom(const std::string& name) {
  // Past the predefined atoms (XCB_ATOM_WM_TRANSIENT_FOR is the last, 68).
  const auto [at, added] = atoms_.try_emplace(name, static_cast<xcb_atom_t>(100 + atoms_.size()));
  return at->second;
}

// Knows only names that went through atom(); another atom, a predefined one included, reads as its
// number, such as "atom 4".
std::string FakeConnection::atomName(xcb_atom_t atom) const {
  for (const auto& [name, a] : atoms_) {
    if (a == atom) return name;
  }
  return "atom " + std::to_string(atom);
}

void FakeConnection::changeProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                    std::uint8_t format, std::uint32_t count, const void* data) {
  std::vector<std::uint32_t> values;
  // count is in elements, not bytes. Format 32 is read as whole words; text of format 8 is widened
  // a byte at a time, so "hi" is stored as 104, 105.
  if (format == 32) {
    const auto* words = static_cast<const std::uint32_t*>(data);
    values.assign(words, words + count);
  } else {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    values.assign(bytes, bytes + count);
  }
  properties_[{window, property}] = {type, values};
  sent({Kind::ChangeProperty, window, property, 0, values});
}

void FakeConnection::deleteProperty(xcb_window_t window, xcb_atom_t property) {
  properties_.erase({window, property});
  sent({Kind::DeleteProperty, window, property, 0, {}});
}

// The values come without a length: X takes one for each bit set in the mask. A mask of 7 (x, y
// and width) has three bits, so three values are read, and the array must hold at least that many.
void FakeConnection::configure(xcb_window_t window, std::uint16_t mask,
                               const std::uint32_t* values) {
  sent({Kind::Configure,
        window,
        XCB_ATOM_NONE,
        mask,
        {values, values + std::popcount(static_cast<unsigned>(mask))}});
}

void FakeConnection::setBackgroundPixel(xcb_window_t window, std::uint32_t pixel) {
  sent({Kind::SetBackground, window, XCB_ATOM_NONE, 0, {pixel}});
}

xcb_pixmap_t FakeConnection::createPixmap(xcb_window_t window, int width, int height,
                                          const std::uint32_t*) {
  sent({Kind::CreatePixmap,
        window,
        XCB_ATOM_NONE,
        0,
        {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}});
  // Pixmaps and windows draw from the same counter, since X ids share one space; no pixmap can be
  // mistaken for a child window.
  return nextId_++;
}

void FakeConnection::freePixmap(xcb_pixmap_t pixmap) {
  sent({Kind::FreePixmap, pixmap, XCB_ATOM_NONE, 0, {}});
}

xcb_window_t FakeConnection::createChild(xcb_window_t parent, int width, int height,
                                         xcb_pixmap_t background, std::uint32_t eventMask) {
  const xcb_window_t child = nextId_++;
  // A child is mapped at once, whatever redirectsMaps says: redirection concerns the root's
  // children.
  mappedWindows[child] = true;
  eventMasks[child] = eventMask;
  // The request's window is the parent; the new child's id comes last in the values, where a test
  // can find it.
  sent(
      {Kind::CreateChild,
       parent,
       XCB_ATOM_NONE,
       0,
       {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), background, child}});
  return child;
}

void FakeConnection::destroy(xcb_window_t window) {
  mappedWindows.erase(window);
  sent({Kind::Destroy, window, XCB_ATOM_NONE, 0, {}});
}

bool FakeConnection::copyRootArea(int x, int y, int width, int height) {
  // A negative x or y wraps to a large unsigned value here, -1 to 0xffffffff; cast it back to a
  // signed int to compare.
  sent({Kind::CopyRootArea,
        kRoot,
        XCB_ATOM_NONE,
        0,
        {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
         static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}});
  ++roundTrips;
  return rootCopies;
}

void FakeConnection::setEventMask(xcb_window_t window, std::uint32_t mask) {
  eventMasks[window] = mask;
  sent({Kind::SetEventMask, window, XCB_ATOM_NONE, 0, {mask}});
}

void FakeConnection::map(xcb_window_t window) {
  if (!redirectsMaps) mappedWindows[window] = true;
  sent({Kind::Map, window, XCB_ATOM_NONE, 0, {}});
}

void FakeConnection::withdraw(xcb_window_t window) {
  mappedWindows[window] = false;
  sent({Kind::Withdraw, window, XCB_ATOM_NONE, 0, {}});
}

void FakeConnection::sendToWindowManager(xcb_window_t window, xcb_atom_t type,
                                         std::array<std::uint32_t, 5> data) {
  sent({Kind::SendToWindowManager, window, type, 0, {data.begin(), data.end()}});
}

// A property of another type reads as empty, just like one that was never set, so the type asked
// must match the one it was stored with.
std::vector<std::uint32_t> FakeConnection::stored(xcb_window_t window, xcb_atom_t property,
                                                  xcb_atom_t type) const {
  const auto found = properties_.find({window, property});
  if (found == properties_.end() || found->second.type != type) return {};
  return found->second.values;
}

std::vector<std::uint32_t> FakeConnection::valuesOf(xcb_window_t window, xcb_atom_t property,
                                                    xcb_atom_t type) {
  ++roundTrips;
  return stored(window, property, type);
}

std::vector<std::vector<std::uint32_t>> FakeConnection::valuesOfEach(
    std::span<const PropertyAsk> asks) {
  ++roundTrips;
  std::vector<std::vector<std::uint32_t>> values;
  // An absent property still adds an empty entry, so the answer at index i belongs to the ask at
  // index i.
  for (const PropertyAsk& ask : asks) values.push_back(stored(ask.window, ask.property, ask.type));
  return values;
}

IcccmState FakeConnection::icccmState(xcb_window_t window) {
  ++roundTrips;
  // ICCCM uses WM_STATE both as the property's name and as its type, hence the same atom twice.
  const xcb_atom_t wmState = atom("WM_STATE");
  return icccmStateOf(stored(window, wmState, wmState));
}

void FakeConnection::setIcccmState(xcb_window_t window, IcccmState state) {
  const xcb_atom_t wmState = atom("WM_STATE");
  // The property holds two values, the state and the icon window; here there is no icon window.
  properties_[{window, wmState}] = {wmState, {static_cast<std::uint32_t>(state), XCB_WINDOW_NONE}};
}

std::vector<xcb_atom_t> FakeConnection::atomsNamed(const std::vector<std::string>& names) {
  std::vector<xcb_atom_t> atoms;
  for (const std::string& name : names) atoms.push_back(atom(name));
  return atoms;
}

void FakeConnection::setStates(xcb_window_t window, const std::vector<std::string>& names) {
  properties_[{window, atom("_NET_WM_STATE")}] = {XCB_ATOM_ATOM, atomsNamed(names)};
}

std::vector<std::string> FakeConnection::statesOf(xcb_window_t window) {
  std::vector<std::string> names;
  for (const xcb_atom_t a : atomsOf(window, atom("_NET_WM_STATE"))) names.push_back(atomName(a));
  return names;
}

void FakeConnection::setSupported(const std::vector<std::string>& names) {
  properties_[{kRoot, atom("_NET_SUPPORTED")}] = {XCB_ATOM_ATOM, atomsNamed(names)};
}

// A frame set by the test wins. Otherwise one is made up: a corner of 10, 20 and an outer size of
// 200 x 40 give a frame at 10, 20 of 200 x 40, its other fields left at their defaults.
Frame FakeConnection::frameOf(xcb_window_t window, QSize outerSize) {
  ++roundTrips;
  if (const auto found = frames.find(window); found != frames.end()) return found->second;
  const QPoint at = corners[window];
  Frame own;
  own.x = at.x(), own.y = at.y(), own.width = outerSize.width(), own.height = outerSize.height();
  return own;
}

std::optional<QPoint> FakeConnection::cornerOf(xcb_window_t window) {
  ++roundTrips;
  const auto found = corners.find(window);
  if (found == corners.end()) return std::nullopt;
  return found->second;
}

}  // namespace x11
