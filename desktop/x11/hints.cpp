/*
 * Computes the two property values from its arguments alone; setting them on a window is left to
 * the caller.
 */
#include "x11/hints.h"

namespace x11 {

std::array<std::uint32_t, 18> fixedSizeHints(QSize client) {
  constexpr std::uint32_t kProgramPosition = 1u << 2, kMinimum = 1u << 4, kMaximum = 1u << 5,
                          kGravity = 1u << 9;
  // Starts all zero, so the fields without a flag in the first word stay 0.
  std::array<std::uint32_t, 18> hints{};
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
    // Drops every occurrence and keeps the order of the rest.
    if (protocol != takeFocus) kept.push_back(protocol);
  }
  return kept;
}

}  // namespace x11
