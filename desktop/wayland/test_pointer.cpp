// zopzap-test-pointer: the end-to-end tests' pointer: a virtual pointer on
// a wlroots compositor, KWin's fake input on KWin (which also takes keys).
// The seat of a headless compositor has no pointer of its own. Usage:
// zopzap-test-pointer W H STEP... where W x H is the output layout's size
// in logical pixels and each STEP is `X,Y` (move there), `press`, `release`
// (the left button), `key:CODE` (an evdev key pressed and released: KWin
// only) or `wait` (100 ms). Exits 1 with a line where the compositor offers
// neither.
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kde-fake-input-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;
org_kde_kwin_fake_input* fake = nullptr;

void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    fake = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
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
  if (manager == nullptr && fake == nullptr) {
    std::fprintf(stderr, "zopzap-test-pointer: the compositor offers no virtual pointer\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      manager != nullptr ? zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, nullptr)
                         : nullptr;
  if (pointer == nullptr)
    org_kde_kwin_fake_input_authenticate(fake, "zopzap-test-pointer", "tests");
  const auto width = static_cast<uint32_t>(std::atoi(argv[1]));
  const auto height = static_cast<uint32_t>(std::atoi(argv[2]));
  uint32_t time = 0;
  for (int i = 3; i < argc; ++i) {
    time += 20;
    unsigned x = 0, y = 0, code = 0;
    if (std::strcmp(argv[i], "press") == 0 || std::strcmp(argv[i], "release") == 0) {
      const uint32_t state =
          argv[i][0] == 'p' ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
      if (pointer != nullptr) zwlr_virtual_pointer_v1_button(pointer, time, BTN_LEFT, state);
      if (pointer == nullptr) org_kde_kwin_fake_input_button(fake, BTN_LEFT, state);
    } else if (std::sscanf(argv[i], "key:%u", &code) == 1) {
      if (fake == nullptr) {
        std::fprintf(stderr, "zopzap-test-pointer: keys only on KWin\n");
        return 2;
      }
      org_kde_kwin_fake_input_keyboard_key(fake, code, WL_KEYBOARD_KEY_STATE_PRESSED);
      wl_display_roundtrip(display);
      org_kde_kwin_fake_input_keyboard_key(fake, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (std::strcmp(argv[i], "wait") == 0) {
      wl_display_roundtrip(display);
      usleep(100000);
      continue;
    } else if (std::sscanf(argv[i], "%u,%u", &x, &y) == 2) {
      if (pointer != nullptr)
        zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, width, height);
      if (pointer == nullptr)
        org_kde_kwin_fake_input_pointer_motion_absolute(fake, wl_fixed_from_int(int(x)),
                                                        wl_fixed_from_int(int(y)));
    } else {
      std::fprintf(stderr, "zopzap-test-pointer: %s is not a step\n", argv[i]);
      return 2;
    }
    if (pointer != nullptr) zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    usleep(30000);
  }
  if (pointer != nullptr) zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
