// zopzap-test-pointer: the end-to-end tests' pointer on a wlroots
// compositor, a virtual pointer device (the seat of a headless compositor
// has none). Usage: zopzap-test-pointer W H STEP... where W x H is the
// output layout's size and each STEP is `X,Y` (move there), `press`,
// `release` (the left button) or `wait` (100 ms). Exits 1 with a line where
// the compositor offers no virtual pointers.
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;

void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zopzap-test-pointer W H [X,Y|press|release|wait]...\n");
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "zopzap-test-pointer: no Wayland compositor\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener listener = {global, [](void*, wl_registry*, uint32_t) {}};
  wl_registry_add_listener(registry, &listener, nullptr);
  wl_display_roundtrip(display);
  if (manager == nullptr) {
    std::fprintf(stderr, "zopzap-test-pointer: the compositor offers no virtual pointer\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, nullptr);
  const auto width = static_cast<uint32_t>(std::atoi(argv[1]));
  const auto height = static_cast<uint32_t>(std::atoi(argv[2]));
  uint32_t time = 0;
  for (int i = 3; i < argc; ++i) {
    time += 20;
    unsigned x = 0, y = 0;
    if (std::strcmp(argv[i], "press") == 0 || std::strcmp(argv[i], "release") == 0) {
      zwlr_virtual_pointer_v1_button(
          pointer, time, BTN_LEFT,
          argv[i][0] == 'p' ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    } else if (std::strcmp(argv[i], "wait") == 0) {
      wl_display_roundtrip(display);
      usleep(100000);
      continue;
    } else if (std::sscanf(argv[i], "%u,%u", &x, &y) == 2) {
      zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, width, height);
    } else {
      std::fprintf(stderr, "zopzap-test-pointer: %s is not a step\n", argv[i]);
      return 2;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    usleep(30000);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
