/*
 * Checks the hints word by word at their fixed positions, and the protocol filter on a mixed and
 * an empty list.
 */
#include "x11/hints.h"

#include <gtest/gtest.h>

namespace x11 {
namespace {

TEST(Hints, AFixedSizeIsAMinimumAndAMaximumWithNorthWestGravity) {
  const auto hints = fixedSizeHints({28, 79});
  EXPECT_EQ(hints[0], (1u << 2) | (1u << 4) | (1u << 5) | (1u << 9));
  EXPECT_EQ(hints[5], 28u);  // minimum
  EXPECT_EQ(hints[6], 79u);
  EXPECT_EQ(hints[7], 28u);  // maximum
  EXPECT_EQ(hints[8], 79u);
  EXPECT_EQ(hints[17], static_cast<std::uint32_t>(XCB_GRAVITY_NORTH_WEST));
}

TEST(Hints, WmTakeFocusIsDroppedAndTheOtherProtocolsKept) {
  // Arbitrary distinct numbers: the filter only compares atoms, so no server has to name them.
  const xcb_atom_t deleteWindow = 301, takeFocus = 302, ping = 303;
  EXPECT_EQ(withoutTakeFocus({deleteWindow, takeFocus, ping}, takeFocus),
            (std::vector<xcb_atom_t>{deleteWindow, ping}));
  // An empty list stays empty.
  EXPECT_EQ(withoutTakeFocus({}, takeFocus), std::vector<xcb_atom_t>{});
}

}  // namespace
}  // namespace x11
