/*
 * Turns window, drawing and property work into requests on one xcb connection, and reads back what
 * the server and the window manager say. Requests that bring no answer are queued and counted in
 * requests_; questions wait for their reply, cost a round trip and are not counted. Atoms, a
 * graphics context per drawable and each context's foreground are remembered here, so that
 * repeated drawing needs few requests. Queued work is sure to go out only with flush(), which also
 * makes the copy that copyRootArea() has prepared.
 */
#include "x11/xcb_connection.h"

#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "x11/reply.h"

namespace x11 {

// The first screen's root, read from the setup data xcb has held since connecting, so it costs no
// round trip.
xcb_window_t XcbConnection::root() const {
  return xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
}

// A round trip for a name's first use, a map lookup afterwards. The 0 lets the server create a
// name it does not know, so XCB_ATOM_NONE means the request itself failed.
xcb_atom_t XcbConnection::atom(const std::string& name) {
  if (const auto known = atoms_.find(name); known != atoms_.end()) return known->second;
  const auto cookie = xcb_intern_atom(x_, 0, static_cast<std::uint16_t>(name.size()), name.data());
  const auto reply = own(xcb_intern_atom_reply(x_, cookie, nullptr));
  if (!reply) return XCB_ATOM_NONE;  // not cached: the next call asks again
  return atoms_[name] = reply->atom;
}

// Sends every question before reading any answer, so ten unknown names cost one round trip where
// ten calls of atom() would cost ten. A name whose reply fails stays out of the cache, and atom()
// asks for it again.
void XcbConnection::internAtoms(std::initializer_list<const char*> names) {
  std::vector<std::pair<std::string, xcb_intern_atom_cookie_t>> asked;
  for (const char* name : names) {
    const std::string n = name;
    if (atoms_.contains(n)) continue;
    asked.emplace_back(n, xcb_intern_atom(x_, 0, static_cast<std::uint16_t>(n.size()), n.data()));
  }
  for (const auto& [name, cookie] : asked) {
    if (const auto reply = own(xcb_intern_atom_reply(x_, cookie, nullptr)))
      atoms_[name] = reply->atom;
  }
}

// Replaces the whole old value. `count` is in units of `format` bits, not bytes: four values of
// format 32 are 16 bytes of `data`.
void XcbConnection::changeProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                   std::uint8_t format, std::uint32_t count, const void* data) {
  xcb_change_property(x_, XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
  ++requests_;
}

void XcbConnection::deleteProperty(xcb_window_t window, xcb_atom_t property) {
  xcb_delete_property(x_, window, property);
  ++requests_;
}

// `values` holds one entry for each bit set in `mask`, from the lowest bit up: for X and WIDTH,
// first x, then the width.
void XcbConnection::configure(xcb_window_t window, std::uint16_t mask,
                              const std::uint32_t* values) {
  xcb_configure_window(x_, window, mask, values);
  ++requests_;
}

// Changes only what the server paints from now on where the window is exposed or cleared; what is
// already on the screen stays.
void XcbConnection::setBackgroundPixel(xcb_window_t window, std::uint32_t pixel) {
  xcb_change_window_attributes(x_, window, XCB_CW_BACK_PIXEL, &pixel);
  ++requests_;
}

// Whether RGB32 pixels can be sent to the window as they lie in memory, which the drawing calls
// here rely on. The pixel 0xff102030 lies as the bytes 30 20 10 ff; a server reading the low byte
// first, 32 bits a pixel, with red in 0xff0000, sees red 10, green 20, blue 30. A failed reply or
// any other layout gives false.
bool XcbConnection::takesRgb32(xcb_window_t window) {
  if constexpr (std::endian::native != std::endian::little) return false;
  // Both asked before either answer is read: one round trip.
  const auto attributesAsked = xcb_get_window_attributes(x_, window);
  const auto geometryAsked = xcb_get_geometry(x_, window);
  const auto attributes = own(xcb_get_window_attributes_reply(x_, attributesAsked, nullptr));
  const auto geometry = own(xcb_get_geometry_reply(x_, geometryAsked, nullptr));
  if (!attributes || !geometry || geometry->depth != 24) return false;
  const xcb_setup_t* setup = xcb_get_setup(x_);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool thirtyTwoBits = false;
  // Depth 24 does not settle the size of a pixel: a server may pack it in three bytes, and then
  // rows of width * 4 bytes would be misread.
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
    if (f.data->depth == 24) thirtyTwoBits = f.data->bits_per_pixel == 32;
  }
  if (!thirtyTwoBits) return false;
  // The window's attributes give only the visual's id; its class and masks stand in the setup
  // data, under some screen and depth. Ids are unique, so the first match decides.
  for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen.data); d.rem; xcb_depth_next(&d)) {
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
        if (v.data->visual_id != attributes->visual) continue;
        return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000 &&
               v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
      }
    }
  }
  return false;
}

// `pixels` is width * height values without gaps, and `window` only tells the server which screen
// the pixmap is for. The caller owns the pixmap and gives it back with freePixmap(). The context
// is made and freed here rather than taken from gcFor(), so no cache entry is left for the pixmap.
xcb_pixmap_t XcbConnection::createPixmap(xcb_window_t window, int width, int height,
                                         const std::uint32_t* pixels) {
  const xcb_pixmap_t pixmap = xcb_generate_id(x_);
  xcb_create_pixmap(x_, 24, pixmap, window, static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height));
  const xcb_gcontext_t gc = xcb_generate_id(x_);
  xcb_create_gc(x_, gc, pixmap, 0, nullptr);
  requests_ += 2;
  putRows(pixmap, gc, {}, {width, height}, reinterpret_cast<const std::uint8_t*>(pixels),
          std::size_t{4} * width);
  xcb_free_gc(x_, gc);
  ++requests_;
  return pixmap;
}

// `first` is the first pixel to send and `stride` the distance in bytes between source rows; only
// width * 4 bytes of each row are sent, so a part of a wider picture works too. The width must not
// be zero, since the row size is a divisor.
void XcbConnection::putRows(xcb_drawable_t target, xcb_gcontext_t gc, QPoint at, QSize size,
                            const std::uint8_t* first, std::size_t stride) {
  // The request length is counted in four-byte units; a PutImage request
  // takes 24 bytes besides its rows. Rows of a 32-bit ZPixmap carry no
  // padding: each is width * 4 bytes, sent from where it lies, a part of
  // the request each (no copy of ours), up to kRowsEach a request.
  const std::size_t row = std::size_t{4} * size.width();
  // With a limit of 65535 units, 262140 - 24 = 262116 bytes are left for rows. At a width of 1000
  // a row is 4000 bytes, so 65 rows fit, or kRowsEach if that is less. The lower bound of 1 keeps
  // the loop below advancing.
  const std::uint64_t most = std::uint64_t{xcb_get_maximum_request_length(x_)} * 4 - 24;
  const int rowsEach =
      static_cast<int>(std::clamp<std::uint64_t>(most / row, 1, std::uint64_t{kRowsEach}));
  // Two parts before the request's own, for xcb.
  std::array<iovec, 3 + kRowsEach> parts;
  for (int top = 0; top < size.height(); top += rowsEach) {
    const int rows = std::min(rowsEach, size.height() - top);
    xcb_put_image_request_t header{};
    header.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
    header.drawable = target;
    header.gc = gc;
    header.width = static_cast<std::uint16_t>(size.width());
    header.height = static_cast<std::uint16_t>(rows);
    header.dst_x = static_cast<std::int16_t>(at.x());
    header.dst_y = static_cast<std::int16_t>(at.y() + top);
    header.depth = 24;
    parts[2] = {&header, sizeof header};
    const std::uint8_t* from = first + stride * static_cast<std::size_t>(top);
    for (int r = 0; r < rows; ++r)
      parts[3 + r] = {const_cast<std::uint8_t*>(from + stride * r), row};
    // One part for the header and one for each row; the last 1 says that no reply comes. xcb fills
    // in the opcode and the length.
    const xcb_protocol_request_t request = {static_cast<std::size_t>(1 + rows), nullptr,
                                            XCB_PUT_IMAGE, 1};
    // xcb looks at the two entries before the pointer it is given, hence the offset of 2. It has
    // copied or written all parts when it returns, so the header and the picture need not live
    // longer.
    xcb_send_request(x_, 0, parts.data() + 2, &request);
    ++requests_;
  }
}

// The drawable's own context, made on first use. Graphics exposures are off because otherwise
// every copyArea() would bring back at least one event.
xcb_gcontext_t XcbConnection::gcFor(xcb_drawable_t target) {
  auto gc = gcs_.find(target);
  if (gc == gcs_.end()) {
    const xcb_gcontext_t made = xcb_generate_id(x_);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(x_, made, target, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    ++requests_;
    gc = gcs_.emplace(target, made).first;
  }
  return gc->second;
}

void XcbConnection::putPixels(xcb_window_t window, const QImage& picture, const QRect& rect) {
  const QRect r = rect & picture.rect();
  if (r.isEmpty()) return;
  putRows(window, gcFor(window), r.topLeft(), r.size(),
          picture.constScanLine(r.top()) + std::size_t{4} * r.left(),
          static_cast<std::size_t>(picture.bytesPerLine()));
}

// The pixels move within the server, so the cost does not grow with the area sent. Source and
// target must have the same depth.
void XcbConnection::copyArea(xcb_drawable_t source, xcb_drawable_t target, const QRect& from,
                             QPoint to) {
  if (from.isEmpty()) return;
  xcb_copy_area(x_, source, target, gcFor(target), static_cast<std::int16_t>(from.x()),
                static_cast<std::int16_t>(from.y()), static_cast<std::int16_t>(to.x()),
                static_cast<std::int16_t>(to.y()), static_cast<std::uint16_t>(from.width()),
                static_cast<std::uint16_t>(from.height()));
  ++requests_;
}

void XcbConnection::fill(xcb_drawable_t target, QRgb colour, const QRegion& where) {
  const xcb_gcontext_t gc = gcFor(target);
  // The pixel of a TrueColor visual of RGB32's masks: the colour itself.
  const std::uint32_t pixel = colour & 0xffffffu;
  // The server keeps a context's foreground between requests, so a second fill in the same colour
  // sends only the rectangles. This holds as long as any change to a cached context's foreground
  // is recorded in foregrounds_.
  if (auto set = foregrounds_.find(gc); set == foregrounds_.end() || set->second != pixel) {
    xcb_change_gc(x_, gc, XCB_GC_FOREGROUND, &pixel);
    foregrounds_[gc] = pixel;
    ++requests_;
  }
  // All rectangles of the region go in one request; an empty region draws nothing.
  std::vector<xcb_rectangle_t> rects;
  for (const QRect& r : where) {
    rects.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                     static_cast<std::uint16_t>(r.width()),
                     static_cast<std::uint16_t>(r.height())});
  }
  if (rects.empty()) return;
  xcb_poly_fill_rectangle(x_, target, gc, static_cast<std::uint32_t>(rects.size()), rects.data());
  ++requests_;
}

// The id is void at once, but the server keeps the pixels while a window still has them as its
// background, as a child from createChild() may.
void XcbConnection::freePixmap(xcb_pixmap_t pixmap) {
  xcb_free_pixmap(x_, pixmap);
  ++requests_;
}

// The child sits at the parent's corner without a border and takes its depth and visual, so
// `background` must have the parent's depth. The server paints that picture itself at each
// exposure. The child is mapped here but is seen only while the parent is.
xcb_window_t XcbConnection::createChild(xcb_window_t parent, int width, int height,
                                        xcb_pixmap_t background, std::uint32_t eventMask) {
  const xcb_window_t child = xcb_generate_id(x_);
  const std::uint32_t values[] = {background, eventMask};  // in the order of their bits
  xcb_create_window(x_, XCB_COPY_FROM_PARENT, child, parent, 0, 0,
                    static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
  xcb_map_window(x_, child);
  requests_ += 2;
  return child;
}

void XcbConnection::destroy(xcb_window_t window) {
  xcb_destroy_window(x_, window);
  ++requests_;
}

// Only makes the pixmap, waiting a round trip to learn whether the server could; the pixels are
// copied by the next flush(). One copy is held at a time, so flush before asking for another.
// False means that nothing is pending from this call.
bool XcbConnection::copyRootArea(int x, int y, int width, int height) {
  // X sizes are 16 bits wide and a pixmap may not be empty: 65536 would be cut to 0 by the casts
  // below.
  if (width <= 0 || height <= 0 || width > 0xffff || height > 0xffff) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
  const xcb_pixmap_t copy = xcb_generate_id(x_);
  // Checked: a screen too large for the server's memory ends no program.
  const auto made = xcb_create_pixmap_checked(x_, screen->root_depth, copy, screen->root,
                                              static_cast<std::uint16_t>(width),
                                              static_cast<std::uint16_t>(height));
  ++requests_;
  if (own(xcb_request_check(x_, made))) return false;
  rootCopy_ = RootCopy{copy, x, y, width, height};
  return true;
}

// This connection's own selection, not that of other clients. 0 can mean that nothing is selected
// or that the window is gone.
std::uint32_t XcbConnection::eventMaskOf(xcb_window_t window) {
  const auto reply =
      own(xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, window), nullptr));
  return reply ? reply->your_event_mask : 0;
}

// Replaces the selection as a whole: to add one bit, pass it together with what eventMaskOf()
// returned.
void XcbConnection::setEventMask(xcb_window_t window, std::uint32_t mask) {
  xcb_change_window_attributes(x_, window, XCB_CW_EVENT_MASK, &mask);
  ++requests_;
}

// The event goes to the root, where the window manager listens through these two masks; `window`
// only names the window meant. It is a request that the window manager may refuse, so the caller
// cannot count on the effect.
void XcbConnection::sendToWindowManager(xcb_window_t window, xcb_atom_t type,
                                        std::array<std::uint32_t, 5> data) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  for (std::size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
  xcb_send_event(x_, 0, root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&event));
  ++requests_;
}

namespace {

// The 32-bit values of a property's reply, if it is of `type`.
std::vector<std::uint32_t> valuesOfReply(const xcb_get_property_reply_t* reply, xcb_atom_t type) {
  // A property that does not exist comes back with type none, so a missing, mistyped or failed one
  // ends the same way as an empty one.
  if (reply == nullptr || reply->type != type || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
  // The length is in bytes: 12 bytes make three values.
  return {values, values + xcb_get_property_value_length(reply) / 4};
}

}  // namespace

// The 1024 counts four-byte units, so at most 1024 values are read and the rest is left out.
std::vector<std::uint32_t> XcbConnection::valuesOf(xcb_window_t window, xcb_atom_t property,
                                                   xcb_atom_t type) {
  const auto cookie = xcb_get_property(x_, 0, window, property, type, 0, 1024);
  return valuesOfReply(own(xcb_get_property_reply(x_, cookie, nullptr)).get(), type);
}

// All questions go out before the first answer is read: one round trip for the lot. Entry i of the
// result belongs to asks[i], and is empty where that one failed.
std::vector<std::vector<std::uint32_t>> XcbConnection::valuesOfEach(
    std::span<const PropertyAsk> asks) {
  std::vector<xcb_get_property_cookie_t> cookies;
  cookies.reserve(asks.size());
  for (const PropertyAsk& ask : asks)
    cookies.push_back(xcb_get_property(x_, 0, ask.window, ask.property, ask.type, 0, 1024));
  std::vector<std::vector<std::uint32_t>> values;
  values.reserve(asks.size());
  for (std::size_t i = 0; i < asks.size(); ++i) {
    values.push_back(
        valuesOfReply(own(xcb_get_property_reply(x_, cookies[i], nullptr)).get(), asks[i].type));
  }
  return values;
}

// The property's type bears the same name as the property, hence the one atom for both.
IcccmState XcbConnection::icccmState(xcb_window_t window) {
  const xcb_atom_t wmState = atom("WM_STATE");
  return icccmStateOf(valuesOf(window, wmState, wmState));
}

// The root's property names a window that the window manager keeps, and that window's title is the
// manager's name. Nothing is remembered, so each call costs round trips; 64 units cut the name at
// 256 bytes.
std::string XcbConnection::windowManagerName() {
  const std::vector<xcb_window_t> check = windowsOf(root(), atom("_NET_SUPPORTING_WM_CHECK"));
  if (check.empty()) return {};
  const xcb_atom_t utf8 = atom("UTF8_STRING");
  const auto reply = own(xcb_get_property_reply(
      x_, xcb_get_property(x_, 0, check[0], atom("_NET_WM_NAME"), utf8, 0, 64), nullptr));
  if (!reply || reply->type != utf8 || reply->format != 8) return {};
  return {static_cast<const char*>(xcb_get_property_value(reply.get())),
          static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

// A window that is mapped under an unmapped ancestor counts as mapped; one that no longer exists
// does not.
bool XcbConnection::mapped(xcb_window_t window) {
  const auto attributes =
      own(xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, window), nullptr));
  return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

// Gathers two views of the frame, the extents the window manager tells and the outermost ancestor
// below the root, and lets chooseFrame() settle between them with `outerSize`. An empty Frame
// comes back when the window's geometry or position cannot be read.
Frame XcbConnection::frameOf(xcb_window_t window, QSize outerSize) {
  // Each look costs the user's machine a wake-up or two a round trip: the
  // questions that do not depend on each other go out together, and those
  // of each step up the tree too, so that a frame whose parent is a child of
  // the root (most window managers) takes two round trips.
  const xcb_window_t root = this->root();
  const auto geometryCookie = xcb_get_geometry(x_, window);
  // The geometry's x and y are relative to the parent, which may be the frame, so the place on the
  // root has to be asked for separately.
  const auto atCookie = xcb_translate_coordinates(x_, window, root, 0, 0);
  const auto extentsCookie =
      xcb_get_property(x_, 0, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4);
  auto treeCookie = xcb_query_tree(x_, window);
  const auto geometry = own(xcb_get_geometry_reply(x_, geometryCookie, nullptr));
  const auto at = own(xcb_translate_coordinates_reply(x_, atCookie, nullptr));
  const auto extents = own(xcb_get_property_reply(x_, extentsCookie, nullptr));
  auto tree = own(xcb_query_tree_reply(x_, treeCookie, nullptr));
  if (!geometry || !at) return {};
  const QPoint client(at->dst_x, at->dst_y);
  const QSize clientSize(geometry->width, geometry->height);

  std::optional<Frame> told;
  // Four 32-bit values are 16 bytes; anything shorter is not taken as extents.
  if (extents && extents->type == XCB_ATOM_CARDINAL && extents->format == 32 &&
      xcb_get_property_value_length(extents.get()) == 16) {
    const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(extents.get()));
    told = frameFromExtents({e[0], e[1], e[2], e[3]}, client, clientSize);
  }
  if (!told && windowManagerName() == "Weston WM") {
    // weston's frame windows hold its shadows too, and it tells no extents:
    // the frame is not to be known, and taken for none.
    return frameFromTree(client, clientSize, false, {}, clientSize, geometry->border_width);
  }

  // Up to the root's child, asking each ancestor's geometry along with its
  // parent: the last one asked is the one wanted.
  xcb_window_t ancestor = window;
  Owned<xcb_get_geometry_reply_t> outer(nullptr, &std::free);
  // For window, frame, root the loop runs once and leaves `outer` as the frame's geometry. For a
  // window directly under the root it does not run, and the window's own geometry serves below. A
  // failed tree reply ends the climb.
  while (tree && tree->parent != root && tree->parent != XCB_WINDOW_NONE) {
    ancestor = tree->parent;
    treeCookie = xcb_query_tree(x_, ancestor);
    const auto outerCookie = xcb_get_geometry(x_, ancestor);
    tree = own(xcb_query_tree_reply(x_, treeCookie, nullptr));
    outer = own(xcb_get_geometry_reply(x_, outerCookie, nullptr));
  }
  const xcb_get_geometry_reply_t& g = outer ? *outer : *geometry;
  return chooseFrame(told,
                     frameFromTree(client, clientSize, ancestor != window && outer,
                                   QPoint(g.x, g.y), QSize(g.width, g.height), g.border_width),
                     outerSize);
}

// Asked anew each time, because the size in the setup data stays as it was on connecting, even
// after the screen is resized.
QSize XcbConnection::rootSize() {
  const auto geometry = own(xcb_get_geometry_reply(x_, xcb_get_geometry(x_, root()), nullptr));
  if (!geometry) return {};
  return {geometry->width, geometry->height};
}

// The corner of the window's own area, inside any frame, in root coordinates; nullopt if the
// window is gone.
std::optional<QPoint> XcbConnection::cornerOf(xcb_window_t window) {
  const auto at = own(xcb_translate_coordinates_reply(
      x_, xcb_translate_coordinates(x_, window, root(), 0, 0), nullptr));
  if (!at) return std::nullopt;
  return QPoint(at->dst_x, at->dst_y);
}

void XcbConnection::map(xcb_window_t window) {
  xcb_map_window(x_, window);
  ++requests_;
}

// Unmapping alone is not enough: a minimized window is usually unmapped already, so the server
// would send no notice. The made-up UnmapNotify to the root tells the window manager in that case
// too that the window is withdrawn.
void XcbConnection::withdraw(xcb_window_t window) {
  xcb_unmap_window(x_, window);
  xcb_unmap_notify_event_t event{};
  event.response_type = XCB_UNMAP_NOTIFY;
  event.event = root();
  event.window = window;
  event.from_configure = 0;
  xcb_send_event(x_, 0, root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&event));
  requests_ += 2;
}

void XcbConnection::flush() {
  // The copy is queued behind everything asked for so far, so it sees the root after those
  // requests have been carried out.
  if (rootCopy_) {
    const RootCopy& c = *rootCopy_;
    const xcb_gcontext_t gc = xcb_generate_id(x_);
    // By default a context leaves out what child windows cover; this mode takes the windows on the
    // root into the copy.
    const std::uint32_t includeInferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    xcb_create_gc(x_, gc, c.pixmap, XCB_GC_SUBWINDOW_MODE, &includeInferiors);
    xcb_copy_area(x_, root(), c.pixmap, gc, static_cast<std::int16_t>(c.x),
                  static_cast<std::int16_t>(c.y), 0, 0, static_cast<std::uint16_t>(c.width),
                  static_cast<std::uint16_t>(c.height));
    xcb_free_gc(x_, gc);
    xcb_free_pixmap(x_, c.pixmap);
    requests_ += 4;
    // The pixmap is freed by now, so the next flush must not find it.
    rootCopy_.reset();
  }
  xcb_flush(x_);
}

// Reading also resets, so two calls bracket a stretch of work: beforeTick() drops the count so
// far, and afterTick() gets the tick's own.
int XcbConnection::takeRequestCount() {
  const int n = requests_;
  requests_ = 0;
  return n;
}

}  // namespace x11
