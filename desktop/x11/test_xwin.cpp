// zopzap-test-xwin: the end-to-end tests' questions of the X server, many
// answered by one process (the shell's xprop, xwininfo and xdotool took
// most of the cores with twenty-odd sessions side by side). Usage:
//   zopzap-test-xwin windows PID   the viewable windows whose _NET_WM_PID is
//                                  PID and whose WM_STATE is not iconic (a
//                                  window being minimized stays viewable
//                                  while it is animated away: muffin), a
//                                  line each: id (decimal), a tab, WM_NAME
//                                  (tree order, depth first)
//   zopzap-test-xwin outer ID...   each window's outer rectangle, frame
//                                  included, a line each: "x y w h". The
//                                  frame is the window manager's published
//                                  _NET_FRAME_EXTENTS, or else the
//                                  window's ancestor among the root
//                                  window's children, border and all.
//   zopzap-test-xwin picture ID SIZE
//                                  the SIZE x SIZE square in the middle of
//                                  what the screen shows of the window:
//                                  "colours checksum", the number of
//                                  distinct colours and a checksum of the
//                                  pixels (equal pictures, equal sums);
//                                  "off" where the screen cuts the square
//                                  at a side, or leaves fewer than 14 of
//                                  each 100 of its rows
//   zopzap-test-xwin unmaps MS ID...
//                                  watches the windows for MS milliseconds
//                                  at most: "ready" once it listens, then
//                                  each window's id as it is unmapped (or
//                                  destroyed unmapped), in the order the X
//                                  server tells it; exits 1 where one was
//                                  not unmapped in time
//   zopzap-test-xwin active-stays ID MS
//                                  watches the active window for MS
//                                  milliseconds (_NET_ACTIVE_WINDOW where
//                                  the window manager supports it, else
//                                  the keyboard focus): exits 1 with the
//                                  other window's id when it is not ID
// Exits 1 with a line on a display that cannot be opened or a window that
// is gone.
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "x11/reply.h"

namespace {

using x11::own;
using x11::Owned;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  const auto reply =
      own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  return xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
}

// Whether a property's first 32-bit value is `value`.
bool firstValueIs(const Owned<xcb_get_property_reply_t>& property, uint32_t value) {
  return property && property->format == 32 && xcb_get_property_value_length(property.get()) >= 4 &&
         *static_cast<const uint32_t*>(xcb_get_property_value(property.get())) == value;
}

// The windows of PID, the children of `parent` and theirs first.
void listWindows(xcb_connection_t* c, xcb_window_t parent, xcb_atom_t pidAtom,
                 xcb_atom_t wmStateAtom, uint32_t pid) {
  const auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
  if (!tree) return;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  // Every child's questions sent before the first answer is waited for.
  std::vector<xcb_get_window_attributes_cookie_t> attributes(count);
  std::vector<xcb_get_property_cookie_t> pids(count);
  std::vector<xcb_get_property_cookie_t> names(count);
  std::vector<xcb_get_property_cookie_t> wmStates(count);
  for (int i = 0; i < count; ++i) {
    attributes[i] = xcb_get_window_attributes(c, children[i]);
    pids[i] = askProperty(c, children[i], pidAtom);
    names[i] = askProperty(c, children[i], XCB_ATOM_WM_NAME);
    wmStates[i] = askProperty(c, children[i], wmStateAtom);
  }
  for (int i = 0; i < count; ++i) {
    const auto state = own(xcb_get_window_attributes_reply(c, attributes[i], nullptr));
    const auto owner = own(xcb_get_property_reply(c, pids[i], nullptr));
    const auto name = own(xcb_get_property_reply(c, names[i], nullptr));
    const auto wmState = own(xcb_get_property_reply(c, wmStates[i], nullptr));
    constexpr uint32_t kIconicState = 3;
    if (state && state->map_state == XCB_MAP_STATE_VIEWABLE &&
        !firstValueIs(wmState, kIconicState) && firstValueIs(owner, pid)) {
      std::string text;
      if (name && name->format == 8) {
        text.assign(static_cast<const char*>(xcb_get_property_value(name.get())),
                    xcb_get_property_value_length(name.get()));
      }
      std::printf("%u\t%s\n", children[i], text.c_str());
    }
    if (state) listWindows(c, children[i], pidAtom, wmStateAtom, pid);
  }
}

// The window's ancestor among the root window's children (itself if it is
// one), or XCB_WINDOW_NONE if it is gone.
xcb_window_t topLevel(xcb_connection_t* c, xcb_window_t w) {
  for (;;) {
    const auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!tree) return XCB_WINDOW_NONE;
    if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return w;
    w = tree->parent;
  }
}

// "x y w h" of the window's outer rectangle, false if it is gone.
bool printOuter(xcb_connection_t* c, xcb_window_t w, xcb_atom_t extentsAtom) {
  const auto extents = own(xcb_get_property_reply(c, askProperty(c, w, extentsAtom), nullptr));
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  xcb_window_t measured = w;
  const bool published =
      extents && extents->format == 32 && xcb_get_property_value_length(extents.get()) >= 16;
  if (published) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
    left = static_cast<int32_t>(v[0]);
    right = static_cast<int32_t>(v[1]);
    top = static_cast<int32_t>(v[2]);
    bottom = static_cast<int32_t>(v[3]);
  } else {
    measured = topLevel(c, w);
    if (measured == XCB_WINDOW_NONE) return false;
  }
  const auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, measured), nullptr));
  if (!geometry) return false;
  // The upper-left corner of the border, on the root window.
  const int16_t border = static_cast<int16_t>(geometry->border_width);
  const auto corner = own(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, measured, geometry->root, -border, -border), nullptr));
  if (!corner) return false;
  if (!published) {
    // The border of the frame, or of a window the manager does not
    // reparent, is part of what the screen shows of it.
    right = bottom = 2 * geometry->border_width;
  }
  std::printf("%d %d %d %d\n", corner->dst_x - left, corner->dst_y - top,
              geometry->width + left + right, geometry->height + top + bottom);
  return true;
}

// "colours checksum" of the SIZE x SIZE square in the window's middle, the
// part of it inside the window (a frame may leave the client area smaller)
// and on the screen (the X server shows nothing of the rest), or "off"
// where too little of it is left; false if the window is gone. A 24-bit
// screen's pixels, as xcb gives them in Z format: 32 bits each, the top
// byte unused.
bool printPicture(xcb_connection_t* c, xcb_window_t w, int size) {
  const auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
  if (!geometry || size < 1) return false;
  const auto origin = own(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, w, geometry->root, 0, 0), nullptr));
  if (!origin) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const int squareLeft = (geometry->width - size) / 2, squareTop = (geometry->height - size) / 2;
  const int left = std::max({squareLeft, 0, -origin->dst_x});
  const int top = std::max({squareTop, 0, -origin->dst_y});
  const int right =
      std::min({squareLeft + size, int{geometry->width}, screen->width_in_pixels - origin->dst_x});
  const int bottom =
      std::min({squareTop + size, int{geometry->height}, screen->height_in_pixels - origin->dst_y});
  // Too little of the puck's picture box to tell: its left columns show the
  // dancer's background alone (a puck turning at the screen's right edge),
  // its top few rows the box's edge (a puck with a title bar hanging over
  // the bottom edge); 12 rows have held 10 colours or more, 14 rows 14.
  if (left != squareLeft || right != squareLeft + size || (bottom - top) * 100 < size * 14) {
    std::printf("off\n");
    return true;
  }
  const int width = right - left, height = bottom - top;
  const auto image = own(
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, static_cast<int16_t>(left),
                                        static_cast<int16_t>(top), static_cast<uint16_t>(width),
                                        static_cast<uint16_t>(height), ~0u),
                          nullptr));
  if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) < 4 * width * height) {
    return false;
  }
  const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
  std::unordered_set<uint32_t> colours;
  uint64_t sum = 14695981039346656037u;  // FNV-1a over the pixels in order
  for (int i = 0; i < width * height; ++i) {
    const uint32_t pixel = pixels[i] & 0xffffffu;
    colours.insert(pixel);
    sum = (sum ^ pixel) * 1099511628211u;
  }
  std::printf("%zu %016llx\n", colours.size(), static_cast<unsigned long long>(sum));
  return true;
}

// Whether the window manager lists ATOM in _NET_SUPPORTED.
bool supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted) {
  const auto list = own(xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr));
  if (!list || list->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
  const int count = xcb_get_property_value_length(list.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == wanted) return true;
  }
  return false;
}

// Polls the active window every 10 ms for `ms` milliseconds; false (and the
// other window's id printed) as soon as it is not `wanted`.
bool activeStays(xcb_connection_t* c, xcb_window_t wanted, long ms) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t activeAtom = atom(c, "_NET_ACTIVE_WINDOW");
  const bool ewmh = supported(c, root, activeAtom);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    xcb_window_t active = XCB_WINDOW_NONE;
    if (ewmh) {
      const auto reply = own(xcb_get_property_reply(
          c, xcb_get_property(c, 0, root, activeAtom, XCB_ATOM_WINDOW, 0, 1), nullptr));
      if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4) {
        active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
      }
    } else {
      const auto focus = own(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
      if (focus) active = focus->focus;
    }
    if (active != wanted) {
      std::printf("%u\n", active);
      return false;
    }
    if (std::chrono::steady_clock::now() >= end) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Prints, as the X server tells it, the order in which `windows` are
// unmapped within `ms` milliseconds; whether all were.
bool unmaps(xcb_connection_t* c, std::vector<xcb_window_t> windows, long ms) {
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  for (const xcb_window_t w : windows) {
    // Beside the program's own event mask: each client selects its own.
    if (own(xcb_request_check(
            c, xcb_change_window_attributes_checked(c, w, XCB_CW_EVENT_MASK, &mask))) != nullptr)
      return false;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!windows.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    while (const auto event = own(xcb_poll_for_event(c))) {
      xcb_window_t gone = XCB_WINDOW_NONE;
      if ((event->response_type & 0x7f) == XCB_UNMAP_NOTIFY)
        gone = reinterpret_cast<const xcb_unmap_notify_event_t*>(event.get())->window;
      if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY)
        gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window;
      const auto at = std::find(windows.begin(), windows.end(), gone);
      if (at == windows.end()) continue;
      windows.erase(at);
      std::printf("%u\n", gone);
      std::fflush(stdout);
    }
    if (xcb_connection_has_error(c)) return false;
  }
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: zopzap-test-xwin windows PID | outer ID... | picture ID SIZE |"
               " active-stays ID MS | unmaps MS ID...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  const bool twoArguments = command == "picture" || command == "active-stays";
  if (command != "windows" && command != "outer" && command != "unmaps" && !twoArguments)
    return usage();
  if (twoArguments && argc != 4) return usage();
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "zopzap-test-xwin: the X display cannot be opened\n");
    return 1;
  }
  int status = 0;
  if (command == "windows") {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    listWindows(c, screen->root, atom(c, "_NET_WM_PID"), atom(c, "WM_STATE"),
                static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
  } else if (command == "picture") {
    if (!printPicture(c, static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)),
                      std::atoi(argv[3]))) {
      std::fprintf(stderr, "zopzap-test-xwin: no %s x %s picture of window %s\n", argv[3], argv[3],
                   argv[2]);
      status = 1;
    }
  } else if (command == "unmaps") {
    std::vector<xcb_window_t> windows;
    for (int i = 3; i < argc; ++i)
      windows.push_back(static_cast<xcb_window_t>(std::strtoul(argv[i], nullptr, 0)));
    status = unmaps(c, windows, std::atol(argv[2])) ? 0 : 1;
  } else if (command == "active-stays") {
    status = activeStays(c, static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)),
                         std::atol(argv[3]))
                 ? 0
                 : 1;
  } else {
    const xcb_atom_t extentsAtom = atom(c, "_NET_FRAME_EXTENTS");
    for (int i = 2; i < argc; ++i) {
      const auto w = static_cast<xcb_window_t>(std::strtoul(argv[i], nullptr, 0));
      if (!printOuter(c, w, extentsAtom)) {
        std::fprintf(stderr, "zopzap-test-xwin: no window %s\n", argv[i]);
        status = 1;
      }
    }
  }
  std::fflush(stdout);
  xcb_disconnect(c);
  return status;
}
