/*
 * Tables of made-up atoms and window ids are run through the three pure functions, so no X server
 * is needed. A row that fails is named by its description, or in the first test by its number of
 * states.
 */
#include "x11/wm_states.h"

#include <gtest/gtest.h>

namespace x11 {
namespace {

TEST(States, TheWindowManagersStatesTellAttentionMinimizedAndMaximized) {
  const StateAtoms atoms{501, 502, 503, 504};
  // States that have no flag in the news: alone they leave it empty, and beside 501 they change
  // nothing.
  const xcb_atom_t above = 505, sticky = 506;
  struct Case {
    std::vector<xcb_atom_t> states;
    NetWmState news;
  } const cases[] = {
      {{}, {}},
      {{above, sticky}, {}},
      {{above, 501}, {true, false, false}},
      {{502}, {false, true, false}},
      {{503}, {false, false, true}},  // either way is maximized
      {{sticky, 504}, {false, false, true}},
      {{501, 502, 503, 504}, {true, true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(netWmStateOf(c.states, atoms), c.news) << c.states.size();
}

TEST(States, TheStatesDroppedAreAskedForAgainWhereSupported) {
  constexpr xcb_atom_t above = 1, sticky = 2, skipTaskbar = 3, skipPager = 4, other = 9;
  // In another order than the supported list, which has above first: the wmaker row expects above
  // last, as wanted here.
  const std::vector<xcb_atom_t> wanted{sticky, skipTaskbar, skipPager, above};
  const std::vector<xcb_atom_t> all{above, sticky, skipTaskbar, skipPager, other};
  struct Case {
    const char* what;
    std::vector<xcb_atom_t> states, supported, missing;
  } const cases[] = {
      {"all kept", {other, above, skipPager, skipTaskbar, sticky}, all, {}},
      {"only sticky left (wmaker)", {sticky}, all, {skipTaskbar, skipPager, above}},
      {"dropped, but not supported (openbox and sticky)",
       {above, skipTaskbar, skipPager},
       {above, skipTaskbar, skipPager},
       {}},
      {"none set and none supported (twm)", {}, {}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(missingStates(wanted, c.states, c.supported), c.missing) << c.what;
  // Wanted, lacking and listed as supported, so the check for none alone keeps it out.
  EXPECT_TRUE(missingStates({XCB_ATOM_NONE}, {}, {XCB_ATOM_NONE}).empty());  // an atom not interned
}

TEST(Stacking, OursListedBelowTheActiveWindowAreBuried) {
  const std::vector<xcb_window_t> ours{10, 11, 12};
  struct Case {
    const char* what;
    std::vector<xcb_window_t> stacking;  // bottom to top
    xcb_window_t active;
    std::vector<xcb_window_t> buried;
  } const cases[] = {
      {"all above it", {5, 20, 10, 11, 12}, 20, {}},
      {"the bar below it (muffin)", {5, 10, 20, 11, 12}, 20, {10}},
      {"all below it", {10, 11, 12, 20}, 20, {10, 11, 12}},
      {"a window the list does not hold", {10, 11, 12}, 20, {}},
      {"another's window below it is not ours", {5, 20, 10}, 20, {}},
  };
  // In the muffin row the walk passes 5 and 10 and stops at 20: 5 is not ours, and 11 and 12 lie
  // above, which leaves 10.
  for (const Case& c : cases)
    EXPECT_EQ(buriedUnder(c.stacking, c.active, ours), c.buried) << c.what;
}

}  // namespace
}  // namespace x11
