// The baseline scripts/bench-desktop measures zopzap against: the least a
// program can do to fly three windows of the followers' sizes over the
// desktop every 50 ms, on plain xcb. Ordinary managed windows, filled by the
// X server itself, each moved by one ConfigureWindow a tick; no events
// asked for, none handled. Runs until it is killed.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

struct Box {
  int x, y, width, height, dx, dy;
  std::uint32_t pixel;
  xcb_window_t id = 0;
};

// Moves `b` one step, bouncing off the sides of a `width` x `height` screen.
void step(Box& b, int width, int height) {
  if (b.x + b.dx < 0 || b.x + b.dx + b.width > width) b.dx = -b.dx;
  if (b.y + b.dy < 0 || b.y + b.dy + b.height > height) b.dy = -b.dy;
  b.x += b.dx;
  b.y += b.dy;
}

}  // namespace

int main() {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "bare_three_windows: cannot open the X display\n");
    return 1;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  const xcb_screen_t& screen = *it.data;
  const int width = screen.width_in_pixels, height = screen.height_in_pixels;

  Box boxes[] = {{width - 60, 200, 30, 100, 0, 7, 0xff0000},
                 {30, 500, 30, 100, 0, -5, 0xffffff},
                 {width / 2, height / 3, 125, 121, 9, 6, 0xdedbfd}};
  for (Box& b : boxes) {
    b.id = xcb_generate_id(c);
    const std::uint32_t background = b.pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, b.id, screen.root, static_cast<std::int16_t>(b.x),
                      static_cast<std::int16_t>(b.y), static_cast<std::uint16_t>(b.width),
                      static_cast<std::uint16_t>(b.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen.root_visual, XCB_CW_BACK_PIXEL, &background);
    xcb_map_window(c, b.id);
  }
  xcb_flush(c);

  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (;;) {
    next.tv_nsec += 50'000'000;
    if (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    // Errors and the window manager's synthetic notices, read and dropped.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
    if (xcb_connection_has_error(c)) return 1;
    for (Box& b : boxes) {
      step(b, width, height);
      const std::uint32_t place[] = {static_cast<std::uint32_t>(b.x),
                                     static_cast<std::uint32_t>(b.y)};
      xcb_configure_window(c, b.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    }
    xcb_flush(c);
  }
}
