#include "x11/decisions.h"

#include <gtest/gtest.h>

namespace x11 {
namespace {

TEST(Pixels, CourtPixelsBecomeXPixelsRoundedHalvesAwayFromZero) {
  struct Case {
    int court;
    double scale;
    int x;
  } const cases[] = {
      {200, 1, 200},  {200, 2, 400}, {125, 1.5, 188}, {121, 1.5, 182},  // 187.5, 181.5 up
      {-3, 1.5, -5},                                                    // -4.5 away from zero
      {30, 1.25, 38}, {0, 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toXPixels(c.court, c.scale), c.x) << c.court << " at " << c.scale;
  }
  EXPECT_EQ(toCourtPixels(188, 1.5), 125);
  EXPECT_EQ(toCourtPixels(-5, 2), -3);  // -2.5
}

TEST(ClientSize, IsTheOuterSizeLessTheWholeFrameAndAtLeastTheLeastHeight) {
  Frame openbox;
  openbox.left = openbox.right = openbox.bottom = 1;
  openbox.top = 20;
  Frame metacity;
  metacity.top = 37;
  // No tested manager draws one, but nothing says the sides must match.
  Frame lopsided;
  lopsided.left = 2;
  lopsided.right = 7;
  lopsided.top = 18;
  lopsided.bottom = 4;
  struct Case {
    const char* what;
    QSize outer;
    Frame frame;
    int leastHeight;
    double scale;
    QSize client;
  } const cases[] = {
      {"no frame", {30, 100}, {}, 1, 1, {30, 100}},
      {"every side of the frame counts", {30, 100}, openbox, 1, 1, {28, 79}},
      {"the bar under a tall title", {200, 60}, metacity, 33, 1, {200, 33}},
      {"at 2x the frame stays in X pixels", {200, 60}, openbox, 33, 2, {398, 99}},
      {"the least height at 2x", {200, 60}, metacity, 33, 2, {400, 83}},
      {"never narrower than a pixel", {1, 10}, openbox, 1, 1, {1, 1}},
      {"unequal sides, each counted", {30, 100}, lopsided, 1, 1, {21, 78}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clientSizeFor(c.outer, c.frame, c.leastHeight, c.scale), c.client) << c.what;
  }
}

TEST(Frames, ExtentsGiveTheOuterRectangleAndNonsenseGivesNone) {
  // xfwm4: 5, 5, 29, 5 around a 190 x 26 client at (417, 39).
  const auto xfwm4 = frameFromExtents({5, 5, 29, 5}, {417, 39}, {190, 26});
  ASSERT_TRUE(xfwm4.has_value());
  EXPECT_EQ(*xfwm4, (Frame{412, 10, 200, 60, 5, 5, 29, 5, 0, true}));
  // Sides that are negative as signed values (herbstluftwm has been seen
  // to publish them): the tree is asked instead.
  EXPECT_FALSE(frameFromExtents({0, 0xfffffec9u, 0, 0}, {0, 0}, {10, 10}).has_value());
  EXPECT_FALSE(frameFromExtents({0, 0, 0, 0xfffffbbdu}, {0, 0}, {10, 10}).has_value());
  EXPECT_TRUE(frameFromExtents({0, 0, 0, 0}, {0, 0}, {10, 10}).has_value());
}

TEST(Frames, TheTreeGivesTheAncestorsRectangleBordersIncluded) {
  struct Case {
    const char* what;
    QPoint client;
    QSize clientSize;
    bool reparented;
    QPoint outer;
    QSize outerSize;
    int border;
    Frame frame;
  } const cases[] = {
      // twm: a frame window with a 2-pixel border, its title 19 high.
      {"a frame with a border",
       {414, 31},
       {196, 37},
       true,
       {412, 10},
       {196, 56},
       2,
       {412, 10, 200, 60, 2, 2, 21, 2, 2, false}},
      // No window manager: the window is its own frame, border and all.
      {"not reparented, with an X border",
       {101, 51},
       {30, 100},
       false,
       {},
       {30, 100},
       1,
       {100, 50, 32, 102, 1, 1, 1, 1, 1, false}},
      {"not reparented, no border",
       {100, 50},
       {30, 100},
       false,
       {},
       {30, 100},
       0,
       {100, 50, 30, 100, 0, 0, 0, 0, 0, false}},
      // A frame being built does not yet hold the client: no frame.
      {"a frame smaller than the client",
       {10, 30},
       {200, 60},
       true,
       {10, 10},
       {50, 50},
       0,
       {10, 30, 200, 60, 0, 0, 0, 0, 0, false, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frameFromTree(c.client, c.clientSize, c.reparented, c.outer, c.outerSize, c.border),
              c.frame)
        << c.what;
  }
}

TEST(Frames, ExtentsStandWhereTheTreeShowsNoFrameOrOneTheyFit) {
  const auto told = [](int l, int r, int t, int b) {
    Frame f;
    f.left = l, f.right = r, f.top = t, f.bottom = b;
    f.fromExtents = true;
    return std::optional<Frame>(f);
  };
  const auto tree = [](int l, int r, int t, int b, int border = 0) {
    Frame f;
    f.left = l, f.right = r, f.top = t, f.bottom = b, f.border = border;
    return f;
  };
  Frame building;
  building.building = true;
  struct Case {
    const char* what;
    std::optional<Frame> told;
    Frame tree;
    QSize outer;
    bool extentsStand;
  } const cases[] = {
      {"none told", std::nullopt, tree(2, 2, 18, 2), {30, 100}, false},
      {"told as the tree has it (openbox)", told(1, 1, 20, 1), tree(1, 1, 20, 1), {30, 100}, true},
      {"within a frame with invisible borders (mutter)",
       told(0, 0, 37, 0),
       tree(10, 10, 47, 10),
       {200, 60},
       true},
      {"drawn by a compositor, the tree shows none (enlightenment)",
       told(0, 0, 23, 0),
       tree(0, 0, 0, 0),
       {200, 60},
       true},
      {"the tree shows only the window's own border",
       told(0, 0, 23, 0),
       tree(1, 1, 1, 1, 1),
       {30, 100},
       true},
      {"wider than the tree's frame on one side",
       told(2, 2, 30, 2),
       tree(2, 2, 18, 2),
       {30, 100},
       false},
      {"no room left across (herbstluftwm)",
       told(73, 73, 22, 4),
       tree(0, 0, 0, 0),
       {30, 100},
       false},
      {"no room left down", told(76, 76, 127, 109), tree(0, 0, 0, 0), {125, 121}, false},
      // Sides that take the whole outer size leave no client area either.
      {"exactly the outer width across", told(15, 15, 0, 0), tree(0, 0, 0, 0), {30, 100}, false},
      {"exactly the outer height down", told(0, 0, 60, 40), tree(0, 0, 0, 0), {30, 100}, false},
      {"one pixel left across", told(15, 14, 0, 0), tree(0, 0, 0, 0), {30, 100}, true},
      {"a frame still being built", told(1, 1, 20, 1), building, {30, 100}, true},
  };
  for (const Case& c : cases) {
    Frame chosen = chooseFrame(c.told, c.tree, c.outer);
    // Marked as not in the tree where the tree shows no frame.
    EXPECT_EQ(chosen.unseen, c.extentsStand && c.tree.left == c.tree.border &&
                                 c.tree.top == c.tree.border && !c.tree.building)
        << c.what;
    chosen.unseen = false;
    EXPECT_EQ(chosen, c.extentsStand ? *c.told : c.tree) << c.what;
  }
}

TEST(Placement, TheFirstAnswersTellWhereTheWindowManagerPutsAFrame) {
  Frame i3;  // found in the tree, 2 2 18 2 with no border of its own
  i3.left = i3.right = i3.bottom = 2;
  i3.top = 18;
  Frame twm;  // 2-pixel border; the title inside it
  twm.left = twm.right = twm.bottom = 2;
  twm.top = 21;
  twm.border = 2;
  using Kind = PlacementNews::Kind;
  struct Case {
    const char* what;
    QPoint asked, landed;
    Frame frame;
    PlacementNews news;
  } const cases[] = {
      {"the frame's outer corner where asked", {412, 10}, {412, 10}, i3, {Kind::AsAsked, {}}},
      {"the client area where asked (i3)", {412, 10}, {410, -8}, i3, {Kind::Shifted, {2, 18}}},
      {"the frame's inside corner where asked (twm)",
       {412, 10},
       {410, 8},
       twm,
       {Kind::Shifted, {2, 2}}},
      {"a place of its own", {412, 10}, {0, 0}, i3, {Kind::Unknown, {}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(placementNews(c.asked, c.landed, c.frame), c.news) << c.what;
}

// A place asked, then a look at where the frame's outer corner landed.
bool lookAt(ShiftLearner& learner, QPoint asked, QPoint outerCorner, const Frame& frame) {
  learner.asked(asked);
  return learner.look(outerCorner, frame);
}

TEST(Placement, TheShiftIsLearntForAFrameOfTheTreeOrUnseenThereAndGivenUpAfterTwentyLooks) {
  Frame i3;
  i3.left = i3.right = i3.bottom = 2;
  i3.top = 18;
  Frame told = i3;  // the same frame, told by _NET_FRAME_EXTENTS
  told.fromExtents = true;

  ShiftLearner learner;
  // Told, of a frame the tree holds: two looks in a row must agree (fvwm).
  learner.reframed(told);
  ASSERT_TRUE(learner.learning());
  EXPECT_FALSE(lookAt(learner, {412, 10}, {410, -8}, told));
  EXPECT_FALSE(lookAt(learner, {412, 10}, {0, 0}, told));  // tells nothing: again from none
  EXPECT_FALSE(lookAt(learner, {412, 10}, {410, -8}, told));
  EXPECT_TRUE(lookAt(learner, {412, 10}, {410, -8}, told));
  EXPECT_EQ(learner.shift(), QPoint(2, 18));
  // A window manager that places the frame as asked: two looks in a row
  // say so.
  learner.reframed(told);
  EXPECT_FALSE(lookAt(learner, {412, 40}, {412, 40}, told));
  EXPECT_TRUE(learner.learning());
  EXPECT_FALSE(lookAt(learner, {412, 40}, {412, 40}, told));
  EXPECT_FALSE(learner.learning());
  EXPECT_EQ(learner.shift(), QPoint());
  // Told, of a frame the tree does not show: enlightenment tells the
  // extents and puts the client area where asked.
  Frame unseen = told;
  unseen.unseen = true;
  learner.reframed(unseen);
  EXPECT_TRUE(learner.learning());
  EXPECT_TRUE(lookAt(learner, {412, 10}, {410, -8}, unseen));
  EXPECT_EQ(learner.shift(), QPoint(2, 18));
  // Mapped anew, enlightenment first puts the frame where the window was
  // (where it was last asked), then the client area where asked.
  learner.reframed(unseen);
  EXPECT_FALSE(lookAt(learner, {268, 396}, {268, 396}, unseen));
  EXPECT_TRUE(lookAt(learner, {256, 348}, {254, 330}, unseen));
  EXPECT_EQ(learner.shift(), QPoint(2, 18));
  Frame bottomOnly;  // a frame that moves no corner
  bottomOnly.bottom = 4;
  learner.reframed(bottomOnly);
  EXPECT_FALSE(learner.learning());
  learner.reframed(Frame{});  // no frame: nothing to learn
  EXPECT_FALSE(learner.learning());

  learner.reframed(i3);
  ASSERT_TRUE(learner.learning());
  EXPECT_FALSE(lookAt(learner, {412, 10}, {0, 0}, i3));  // tells nothing
  EXPECT_TRUE(lookAt(learner, {412, 10}, {410, -8}, i3));
  EXPECT_FALSE(learner.learning());
  EXPECT_EQ(learner.shift(), QPoint(2, 18));
  EXPECT_FALSE(lookAt(learner, {414, 28}, {0, 0}, i3));  // learnt: looks change nothing
  EXPECT_EQ(learner.shift(), QPoint(2, 18));

  learner.reframed(i3);  // a new frame: learnt again from nothing
  EXPECT_EQ(learner.shift(), QPoint());
  for (int look = 1; look < 20; ++look) lookAt(learner, {412, 10}, {0, look}, i3);
  EXPECT_TRUE(learner.learning());
  lookAt(learner, {412, 10}, {0, 20}, i3);
  EXPECT_FALSE(learner.learning());
  EXPECT_EQ(learner.shift(), QPoint());

  learner.reframed(i3);  // where asked, twice: nothing to add
  EXPECT_FALSE(lookAt(learner, {412, 10}, {412, 10}, i3));
  EXPECT_FALSE(lookAt(learner, {412, 10}, {0, 0}, i3));  // tells nothing, and breaks the row
  EXPECT_FALSE(lookAt(learner, {412, 10}, {412, 10}, i3));
  EXPECT_TRUE(learner.learning());
  EXPECT_FALSE(lookAt(learner, {412, 10}, {412, 10}, i3));
  EXPECT_FALSE(learner.learning());
}

TEST(Placement, TheShiftIsLearntFromAnswersToOlderRequests) {
  // fvwm on a busy machine: the frame follows the puck's requests ten
  // behind, the client area where each was asked.
  Frame fvwm;
  fvwm.left = fvwm.right = fvwm.bottom = 5;
  fvwm.top = 23;
  fvwm.fromExtents = true;
  ShiftLearner learner;
  learner.reframed(fvwm);
  for (int x = 600; x <= 700; x += 10) learner.asked({x, 600});
  EXPECT_FALSE(learner.look({605, 577}, fvwm));
  EXPECT_TRUE(learner.look({615, 577}, fvwm));
  EXPECT_FALSE(learner.learning());
  EXPECT_EQ(learner.shift(), QPoint(5, 23));

  // Watched after: fvwm going over to the frame where asked, two looks in
  // a row, and back.
  EXPECT_TRUE(learner.watching());
  learner.asked({720, 623});
  EXPECT_FALSE(learner.look({720, 623}, fvwm));
  EXPECT_FALSE(learner.look({715, 600}, fvwm));  // as learnt
  learner.asked({730, 623});
  EXPECT_FALSE(learner.look({730, 623}, fvwm));
  EXPECT_FALSE(learner.look({0, 0}, fvwm));  // tells nothing, breaks no row
  EXPECT_TRUE(learner.look({730, 623}, fvwm));
  EXPECT_EQ(learner.shift(), QPoint());
  learner.asked({740, 600});
  EXPECT_FALSE(learner.look({735, 577}, fvwm));
  EXPECT_TRUE(learner.look({735, 577}, fvwm));
  EXPECT_EQ(learner.shift(), QPoint(5, 23));
  for (int look = 0; look < 20; ++look) learner.look({0, 0}, fvwm);
  EXPECT_FALSE(learner.watching());
  EXPECT_FALSE(learner.look({740, 600}, fvwm));
  EXPECT_EQ(learner.shift(), QPoint(5, 23));

  // Older than the last 64 asked: nothing told.
  learner.reframed(fvwm);
  for (int x = 710; x < 710 + 64 * 10; x += 10) learner.asked({x, 600});
  for (int look = 0; look < 20; ++look) EXPECT_FALSE(learner.look({695, 577}, fvwm));
  EXPECT_FALSE(learner.learning());
  EXPECT_EQ(learner.shift(), QPoint());
}

TEST(States, TheWindowManagersStatesTellAttentionMinimizedAndMaximized) {
  const StateAtoms atoms{501, 502, 503, 504};
  const xcb_atom_t above = 505, sticky = 506;
  struct Case {
    std::vector<xcb_atom_t> states;
    StateNews news;
  } const cases[] = {
      {{}, {}},
      {{above, sticky}, {}},
      {{above, 501}, {true, false, false}},
      {{502}, {false, true, false}},
      {{503}, {false, false, true}},  // either way is maximized
      {{sticky, 504}, {false, false, true}},
      {{501, 502, 503, 504}, {true, true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(stateNews(c.states, atoms), c.news) << c.states.size();
}

TEST(States, TheStatesDroppedAreAskedForAgainWhereSupported) {
  constexpr xcb_atom_t above = 1, sticky = 2, skipTaskbar = 3, skipPager = 4, other = 9;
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
  for (const Case& c : cases)
    EXPECT_EQ(buriedUnder(c.stacking, c.active, ours), c.buried) << c.what;
}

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
  const xcb_atom_t deleteWindow = 301, takeFocus = 302, ping = 303;
  EXPECT_EQ(withoutTakeFocus({deleteWindow, takeFocus, ping}, takeFocus),
            (std::vector<xcb_atom_t>{deleteWindow, ping}));
  EXPECT_EQ(withoutTakeFocus({}, takeFocus), std::vector<xcb_atom_t>{});
}

TEST(Notices, EachEventIsNewsOfItsKindAboutItsWindow) {
  const xcb_atom_t extents = 401, state = 402, other = 403;
  xcb_reparent_notify_event_t reparent{};
  reparent.response_type = XCB_REPARENT_NOTIFY;
  reparent.window = 7;
  EXPECT_EQ(noticeOf(reinterpret_cast<xcb_generic_event_t&>(reparent), extents, state).kind,
            Notice::Kind::Reframed);
  EXPECT_EQ(noticeOf(reinterpret_cast<xcb_generic_event_t&>(reparent), extents, state).window, 7u);

  xcb_configure_notify_event_t configure{};
  configure.response_type = XCB_CONFIGURE_NOTIFY | 0x80;  // sent by the window manager
  configure.window = 8;
  configure.x = 414;
  configure.y = 31;
  configure.width = 196;
  configure.height = 37;
  configure.border_width = 1;  // given by a window manager that does not reparent
  const Notice c = noticeOf(reinterpret_cast<xcb_generic_event_t&>(configure), extents, state);
  EXPECT_EQ(c.kind, Notice::Kind::Configured);
  EXPECT_EQ(c.place, QPoint(414, 31));
  EXPECT_EQ(c.size, QSize(196, 37));
  EXPECT_EQ(c.border, 1);
  EXPECT_TRUE(c.fromWindowManager);
  configure.response_type = XCB_CONFIGURE_NOTIFY;
  EXPECT_FALSE(noticeOf(reinterpret_cast<xcb_generic_event_t&>(configure), extents, state)
                   .fromWindowManager);

  xcb_property_notify_event_t property{};
  property.response_type = XCB_PROPERTY_NOTIFY;
  property.window = 9;
  struct Case {
    xcb_atom_t atom;
    Notice::Kind kind;
  } const properties[] = {{extents, Notice::Kind::ExtentsChanged},
                          {state, Notice::Kind::StateChanged},
                          {other, Notice::Kind::None}};
  for (const Case& p : properties) {
    property.atom = p.atom;
    EXPECT_EQ(noticeOf(reinterpret_cast<xcb_generic_event_t&>(property), extents, state).kind,
              p.kind)
        << p.atom;
  }
}

TEST(Notices, OnlyAFollowersMovesAreKeptFromQt) {
  EXPECT_TRUE(spareQt(Role::Follower, true));
  EXPECT_FALSE(spareQt(Role::Follower, false));  // a new size: Qt must know it
  EXPECT_FALSE(spareQt(Role::Main, true));       // Qt places the About box by the bar
  EXPECT_FALSE(spareQt(Role::Main, false));
}

}  // namespace
}  // namespace x11
