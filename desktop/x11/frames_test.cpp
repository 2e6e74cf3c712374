/*
 * Checks the frame arithmetic on plain numbers, with no X server. The rounding between court and X
 * pixels comes first, since the client size is built on it; then a frame derived from extents, a
 * frame derived from the window tree, and the choice between the two. The cases sit in tables, and
 * an expectation that fails in a loop prints which case it was. Frames are compared with the
 * defaulted ==, so the flags and the border must match as well as the rectangle.
 */
#include "x11/frames.h"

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
  // The way back absorbs the rounding: 125 went to 188, and 188 / 1.5 = 125.33 gives 125 again.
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
  // Four different numbers, so that a side counted twice or left out shows: 30 - 2 - 7 = 21 and
  // 100 - 18 - 4 = 78.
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
  // The least height is scaled and the frame is not. Under metacity's title at scale 1, 60 - 37 =
  // 23 is raised to 33; at 2x, 120 - 37 = 83 already exceeds 66 and stands.
  for (const Case& c : cases) {
    EXPECT_EQ(clientSizeFor(c.outer, c.frame, c.leastHeight, c.scale), c.client) << c.what;
  }
}

TEST(Frames, ExtentsGiveTheOuterRectangleAndNonsenseGivesNone) {
  // xfwm4: 5, 5, 29, 5 around a 190 x 26 client at (417, 39).
  const auto xfwm4 = frameFromExtents({5, 5, 29, 5}, {417, 39}, {190, 26});
  // Stops the test here on nullopt, as the next line dereferences the optional.
  ASSERT_TRUE(xfwm4.has_value());
  // 417 - 5 = 412 and 39 - 29 = 10 for the corner, 190 + 5 + 5 = 200 and 26 + 29 + 5 = 60 for the
  // size. The border stays 0, as extents don't tell it.
  EXPECT_EQ(*xfwm4, (Frame{412, 10, 200, 60, 5, 5, 29, 5, 0, true}));
  // Sides that are negative as signed values (herbstluftwm has been seen
  // to publish them): the tree is asked instead.
  EXPECT_FALSE(frameFromExtents({0, 0xfffffec9u, 0, 0}, {0, 0}, {10, 10}).has_value());
  // The bottom is the fourth value, here -1091 when read as signed.
  EXPECT_FALSE(frameFromExtents({0, 0, 0, 0xfffffbbdu}, {0, 0}, {10, 10}).has_value());
  // Zero on every side is a valid answer, a window without decorations, and must not be taken for
  // nonsense.
  EXPECT_TRUE(frameFromExtents({0, 0, 0, 0}, {0, 0}, {10, 10}).has_value());
}

TEST(Frames, TheTreeGivesTheAncestorsRectangleBordersIncluded) {
  struct Case {
    const char* what;
    QPoint client;
    QSize clientSize;
    bool reparented;
    // Not read unless `reparented` is set, so the other cases leave it empty.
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
  // For twm the top is 31 - 10 = 21, border and title together, and the right side is 200 - 2 -
  // 196 = 2. The frame too small for its client gets 50 - 0 - 200 = -150 on the right, which turns
  // it into `building`.
  for (const Case& c : cases) {
    EXPECT_EQ(frameFromTree(c.client, c.clientSize, c.reparented, c.outer, c.outerSize, c.border),
              c.frame)
        << c.what;
  }
}

TEST(Frames, ExtentsStandWhereTheTreeShowsNoFrameOrOneTheyFit) {
  // Only the sides and flags are filled in: the choice doesn't look at the rectangle.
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
    // True expects `told` back, false expects `tree`. It must be false where nothing is told,
    // because the loop dereferences `told` when it is true.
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
    // Checked above, and cleared because the table's `told` frames never carry the mark.
    chosen.unseen = false;
    EXPECT_EQ(chosen, c.extentsStand ? *c.told : c.tree) << c.what;
  }
}

}  // namespace
}  // namespace x11
