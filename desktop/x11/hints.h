// The ICCCM hints and protocols the program sets on its windows, as pure
// functions: the fixed size's WM_NORMAL_HINTS, and WM_PROTOCOLS without the
// one that would make a window take the focus.
#pragma once

#include <xcb/xcb.h>

#include <QSize>
#include <array>
#include <cstdint>
#include <vector>

namespace x11 {

// WM_NORMAL_HINTS for a window of the fixed client size `client`: program
// position, minimum = maximum = the size, north-west gravity.
std::array<std::uint32_t, 18> fixedSizeHints(QSize client);

// WM_PROTOCOLS without WM_TAKE_FOCUS: with it a window counts as focusable
// ("globally active") whatever its input hint says.
std::vector<xcb_atom_t> withoutTakeFocus(const std::vector<xcb_atom_t>& protocols,
                                         xcb_atom_t takeFocus);

}  // namespace x11
