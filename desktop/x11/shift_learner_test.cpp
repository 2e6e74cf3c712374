#include "x11/shift_learner.h"

#include <gtest/gtest.h>

namespace x11 {
namespace {

TEST(Placement, TheFirstAnswersTellWhereTheWindowManagerPutsAFrame) {
  Frame i3;  // found in the tree, 2 2 18 2 with no border of its own
  i3.left = i3.right = i3.bottom = 2;
  i3.top = 18;
  Frame twm;  // 2-pixel border; the title inside it
  twm.left = twm.right = twm.bottom = 2;
  twm.top = 21;
  twm.border = 2;
  using Kind = PlacementAnswer::Kind;
  struct Case {
    const char* what;
    QPoint asked, landed;
    Frame frame;
    PlacementAnswer news;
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
    EXPECT_EQ(placementAnswer(c.asked, c.landed, c.frame), c.news) << c.what;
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

// A shift the watch changes is watched for as long again: a change late in
// the watch, wrong, is mended by the looks after it.
TEST(Placement, AShiftChangedWhileWatchedIsWatchedAnew) {
  Frame lab;  // windowlab's from the tree: a 2-pixel border, the title inside
  lab.left = lab.right = lab.bottom = 2;
  lab.top = 27;
  lab.border = 2;
  ShiftLearner learner;
  learner.reframed(lab);
  EXPECT_TRUE(lookAt(learner, {100, 100}, {98, 98}, lab));  // the inside corner where asked
  ASSERT_EQ(learner.shift(), QPoint(2, 2));
  ASSERT_FALSE(learner.learning());
  int place = 100;
  for (int look = 0; look < 18; ++look, place += 10)
    EXPECT_FALSE(lookAt(learner, {place, 100}, {place - 2, 98}, lab));
  // The last two looks of the watch seem to tell the client area where asked.
  EXPECT_FALSE(lookAt(learner, {place, 100}, {place - 2, 73}, lab));
  EXPECT_TRUE(lookAt(learner, {place + 10, 100}, {place + 8, 73}, lab));
  EXPECT_EQ(learner.shift(), QPoint(2, 27));
  EXPECT_TRUE(learner.watching()) << "not watched after the change";
  // The frame where asked, inside corner and all: the shift goes back.
  EXPECT_FALSE(lookAt(learner, {place + 20, 127}, {place + 18, 125}, lab));
  EXPECT_TRUE(lookAt(learner, {place + 30, 127}, {place + 28, 125}, lab));
  EXPECT_EQ(learner.shift(), QPoint(2, 2));
}

// windowlab holds a frame wholly on the screen: the right paddle's, wider
// than the court's right side leaves it, stands at the screen's edge at
// every look, which tells nothing. The corner another follower's looks
// told is taken for its own frame, while it learns.
TEST(Placement, ACornerLearntByAnotherWindowIsTakenWhileLearning) {
  Frame lab;  // windowlab's paddle frame, from the tree
  lab.left = lab.right = lab.bottom = 2;
  lab.top = 72;
  lab.border = 2;
  Frame puck = lab;  // the puck's, of other sides
  puck.top = 27;
  ShiftLearner learner;
  learner.reframed(puck);
  EXPECT_TRUE(lookAt(learner, {100, 100}, {98, 98}, puck));
  ASSERT_EQ(learner.placedCorner(), PlacedCorner::Inside);
  learner.reframed(lab);
  EXPECT_EQ(learner.placedCorner(), std::nullopt);
  EXPECT_FALSE(lookAt(learner, {1004, 300}, {920, 298}, lab));  // held: tells nothing
  EXPECT_TRUE(learner.adopt(PlacedCorner::Inside, lab));
  EXPECT_EQ(learner.shift(), QPoint(2, 2));
  EXPECT_FALSE(learner.learning());
  EXPECT_TRUE(learner.watching());
  // Learnt: taken no more. The client-area corner is the frame's own.
  EXPECT_FALSE(learner.adopt(PlacedCorner::Client, lab));
  EXPECT_EQ(learner.shift(), QPoint(2, 2));
  learner.reframed(lab);
  EXPECT_TRUE(learner.adopt(PlacedCorner::Client, lab));
  EXPECT_EQ(learner.shift(), QPoint(2, 72));
  EXPECT_EQ(learner.placedCorner(), PlacedCorner::Client);

  // A frame whose inside corner is its outer one learns on.
  Frame flat = lab;
  flat.border = 0;
  learner.reframed(flat);
  EXPECT_FALSE(learner.adopt(PlacedCorner::Inside, flat));
  EXPECT_TRUE(learner.learning());
  // Learnt as asked, or changed back to it by the watch: no corner.
  EXPECT_FALSE(lookAt(learner, {500, 300}, {500, 300}, flat));
  EXPECT_FALSE(lookAt(learner, {500, 300}, {500, 300}, flat));
  EXPECT_FALSE(learner.learning());
  EXPECT_EQ(learner.placedCorner(), std::nullopt);
  learner.reframed(lab);
  EXPECT_TRUE(lookAt(learner, {100, 100}, {98, 28}, lab));
  EXPECT_EQ(learner.placedCorner(), PlacedCorner::Client);
  EXPECT_FALSE(lookAt(learner, {200, 100}, {200, 100}, lab));
  EXPECT_TRUE(lookAt(learner, {210, 100}, {210, 100}, lab));
  EXPECT_EQ(learner.shift(), QPoint());
  EXPECT_EQ(learner.placedCorner(), std::nullopt);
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

}  // namespace
}  // namespace x11
