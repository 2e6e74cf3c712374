/*
 * Drives the watch through scripted window manager behaviour, with no X server: each scenario is a
 * list of steps, and each step feeds one event and gives the Actions expected back. The steps of a
 * scenario share one watch, so a step's result depends on the frames, places and looks fed before
 * it, and steps can't be reordered or dropped alone. Small builders make the frames that different
 * window managers would give, with numbers chosen so that the frame's corner, the client area's
 * corner and the place asked can be told apart. Time isn't simulated: a look happens when a step
 * calls for it.
 */
#include "x11/frame_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace x11 {
namespace {

using Recheck = FrameWatch::Recheck;
using Actions = FrameWatch::Actions;

// openbox's frame as it tells it: 1, 1, 20, 1 around a paddle at (100, 120).
Frame told(int right = 1) {
  // The client is 10 x 60: the width 11 + right is 1 on the left, 10 of client and the right side,
  // so told(6) is 17 wide around the same client. The height 81 is 20 + 60 + 1.
  Frame f{99, 100, 11 + right, 81, 1, right, 20, 1};
  // Marks the sides as told by the window manager. The scenarios expect no Settle look after such
  // a frame, unlike one read from the tree.
  f.fromExtents = true;
  return f;
}
// A frame found in the tree: a title bar 18 high (i3), or still being built.
Frame tree(int top = 18) {
  // The client stays at (100, 100) whatever the title bar's height, and the frame grows upwards:
  // tree(18) starts at y 82 and is 78 high, tree(8) at y 92 and 68 high.
  return {100, 100 - top, 10, 60 + top, 0, 0, top, 0};
}
// The bar's, where it was asked to go.
Frame barFrame() {
  // Keeps the 12 x 81 size of told(), not the bar's. The steps that use it are about the corner,
  // and whether the size is wrong is given apart, in BarReading::missized.
  Frame f = told();
  f.x = 412;
  f.y = 10;
  return f;
}
// cwm's frame around the bar, a border 1 wide found in the tree, at (x, y).
Frame barAt(int x, int y) {
  // The client inside is 200 x 60, the bar's wanted size, at (x + 1, y + 1).
  return {x, y, 202, 62, 1, 1, 1, 1, 1};
}
// windowlab's frame, width x height, from the tree, around a client of
// clientWidth x clientHeight 2 in from the left and 27 from the top.
Frame lab(int width, int height, int clientWidth, int clientHeight) {
  // The right and bottom sides are what the client leaves over: lab(30, 100, 26, 71) has 2 and 2,
  // while lab(100, 125, 26, 71) has 72 and 27. A frame that keeps its size as the client shrinks
  // thus shows growing sides.
  return {100, 100, width, height, 2, width - 2 - clientWidth, 27, height - 27 - clientHeight};
}
// herbstluftwm's first frame around the bar: the whole tile, read from the
// tree.
Frame tile() {
  // Works out to a corner at (270, -238) and a size of 485 x 557, with the 200 x 60 client at
  // (412, 10), the very place the bar asks.
  return {412 - 142, 10 - 248, 200 + 142 + 143, 60 + 248 + 249, 142, 143, 248, 249};
}
// xfwm4's frame without borders (a title bar 24 high), told, at (x, y).
Frame borderless(int x, int y) {
  // The 24 of the title bar are part of the 60, so the client area starts at (x, y + 24) and is 36
  // high.
  Frame f{x, y, 200, 60, 0, 0, 24, 0};
  f.fromExtents = true;
  return f;
}
// enlightenment's frame, told, at (x, y): it puts the client area where a
// window asks.
Frame titled(int x, int y) {
  // The client area starts at (x, y + 23). With y = -13 it is at 10, which is how the last
  // scenario has the client, and not the frame, land where asked.
  Frame f{x, y, 200, 60, 0, 0, 23, 5};
  f.fromExtents = true;
  return f;
}
// A frame with no sides known yet, marked as unfinished so that the watch polls it instead of
// settling on it.
Frame building() {
  Frame f{100, 120, 10, 60};
  f.building = true;
  return f;
}

// The fields are placed, sized, restored and the outer size. The 30 x 100 here is what lab(30,
// 100, ...) fits exactly and lab(100, 125, ...) exceeds, which the oversized scenarios depend on.
const FrameWatch::WindowProgress kFollower{true, true, false, {30, 100}};
// Neither place nor size asked yet, so a commit on a new frame must mark neither of them.
const FrameWatch::WindowProgress kUnplaced{false, false, false, {30, 100}};
// The restored flag is what makes the watch treat the window as the bar, with the bar's looks in
// place of a follower's.
const FrameWatch::WindowProgress kBar{true, true, true, {200, 60}};
// The bar's looks after its placement.
const Actions kBarLooks{.rechecks = {{Recheck::BarPlace, 150},
                                     {Recheck::BarPlace, 1000},
                                     {Recheck::LastBarPlace, 2000}}};

// Sides traced and the bounds sent again, as for a new or changed frame.
Actions resent(std::vector<std::pair<Recheck, int>> looks, bool place = true) {
  // The place is optional because the bar's frame changes are expected to send only its size
  // again; its place is left to the bar's own looks.
  return {.traceSides = true, .commit = true, .place = place, .size = true, .rechecks = looks};
}

// Makes a failed comparison readable. A look is printed as its enum number and delay, so a told
// follower frame gives "sides commit+place+size looks 2@150", where 2 is Recheck::Place.
std::string describe(const Actions& s) {
  std::string text;
  const std::pair<bool, const char*> flags[] = {
      {s.traceSides, "sides "},    {s.traceShift, "shift "}, {s.commit, "commit"},
      {s.place, "+place"},         {s.size, "+size"},        {s.learningOver, " learnt"},
      {s.oversized, " oversized"}, {s.remanage, " remanage"}};
  for (const auto& [on, name] : flags) {
    if (on) text.append(name);
  }
  text.append(" looks");
  for (const auto& [look, ms] : s.rechecks) {
    text.append(" ").append(std::to_string(static_cast<int>(look)));
    text.append("@").append(std::to_string(ms));
  }
  return text;
}

// One table holds all the scenarios, as what matters is the order of events and the state carried
// between them, not single calls.
TEST(FrameWatch, WhatEachLookSaysAndWhenToLookAgain) {
  struct Step {
    std::function<Actions(FrameWatch&)> event;
    // Compared whole, so a flag or look not listed here is expected to be absent.
    Actions want;
  };
  struct Scenario {
    const char* name;
    std::vector<Step> actions;
  } scenarios[] = {
      {"a told frame: sent again, the place looked at, the same extents again change nothing",
       {{[](FrameWatch& w) { return w.framed(true, told(), kFollower); },
         resent({{Recheck::Place, 150}})},
        {[](FrameWatch& w) { return w.framed(false, told(), kFollower); }, {}}}},
      {"unequal sides: a right side that changes is sent again, with no new learning",
       {{[](FrameWatch& w) { return w.framed(true, told(), kFollower); },
         resent({{Recheck::Place, 150}})},
        {[](FrameWatch& w) { return w.framed(false, told(6), kFollower); }, resent({})}}},
      {"a frame the window manager is still building: looked at again for a second",
       {{[](FrameWatch& w) { return w.framed(true, building(), kFollower); },
         resent({{Recheck::Frame, 50}})},
        {[](FrameWatch& w) {
           // Together with the look asked by framed() and the one asked just below, these 18 make
           // 20 looks 50 ms apart, the second in the scenario's name. The next look still finds
           // the frame unfinished and must ask for no more.
           for (int i = 0; i < 18; ++i) w.frameRechecked(Recheck::Frame, building(), kFollower);
           return w.frameRechecked(Recheck::Frame, building(), kFollower);
         },
         resent({{Recheck::Frame, 50}})},
        {[](FrameWatch& w) { return w.frameRechecked(Recheck::Frame, building(), kFollower); },
         resent({})},
        {[](FrameWatch& w) { return w.frameRechecked(Recheck::Frame, tree(), kFollower); },
         resent({{Recheck::Place, 150}, {Recheck::Settle, 100}})}}},
      {"a tree's frame is looked at again until two looks agree",
       {{[](FrameWatch& w) { return w.framed(true, tree(8), kFollower); },
         resent({{Recheck::Place, 150}, {Recheck::Settle, 100}})},
        {[](FrameWatch& w) {
           // A window asks due() before it reads the frame, so the steps keep that order. Here the
           // title bar grew from 8 to 18 since the last look, so one more Settle look is wanted.
           EXPECT_TRUE(w.due(Recheck::Settle, kFollower));
           return w.frameRechecked(Recheck::Settle, tree(18), kFollower);
         },
         resent({{Recheck::Settle, 100}})},
        {[](FrameWatch& w) {
           // The same frame twice in a row ends the settling: nothing is sent again and no look is
           // asked for.
           EXPECT_TRUE(w.due(Recheck::Settle, kFollower));
           return w.frameRechecked(Recheck::Settle, tree(18), kFollower);
         },
         {}},
        {[](FrameWatch& w) {
           EXPECT_FALSE(w.due(Recheck::Settle, kFollower)) << "looked again after two agreed";
           return Actions{};
         },
         {}}}},
      {"a follower's shift learnt from where its frame landed, then watched",
       {{[](FrameWatch& w) { return w.framed(true, tree(), kFollower); },
         resent({{Recheck::Place, 150}, {Recheck::Settle, 100}})},
        {[](FrameWatch& w) {
           // Sent with no shift yet. The Place look asked for when the window was framed is still
           // to come, so asking the place adds no other.
           return w.placeAsked({300, 200}, kFollower);
         },
         {}},
        {[](FrameWatch& w) {
           EXPECT_TRUE(w.due(Recheck::Place, kFollower));
           // The title bar is 18 high, so a frame corner at y 182 puts the client area at 200, the
           // place asked. The shift is therefore 200 - 182 = 18 down, and the place must be sent
           // again with it.
           return w.placeRechecked({300, 182}, kFollower);  // the client area where asked
         },
         {.traceShift = true,
          .commit = true,
          .place = true,
          .learningOver = true,
          .rechecks = {{Recheck::Place, 500}}}},
        {[](FrameWatch& w) {
           EXPECT_EQ(w.shift(), QPoint(0, 18));
           // The last place given to placeAsked() is still (300, 200), so this corner speaks
           // against the shift just learnt. One such look must not undo it; another is asked for
           // 500 ms later.
           return w.placeRechecked({300, 200}, kFollower);  // as asked: once is not enough
         },
         {.rechecks = {{Recheck::Place, 500}}}}}},
      {"a frame kept larger than asked as the client shrinks, twice, stands around its whole size",
       {{[](FrameWatch& w) { return w.framed(true, lab(30, 100, 26, 71), kFollower); },
         resent({{Recheck::Place, 150}, {Recheck::Settle, 100}})},
        {[](FrameWatch& w) {
           // windowlab's smallest frame, 100 x 125, around the client asked.
           return w.framed(false, lab(100, 125, 26, 71), kFollower);
         },
         resent({})},
        {[](FrameWatch& w) { return w.framed(false, lab(100, 125, 22, 67), kFollower); },
         resent({})},
        {[](FrameWatch& w) {
           // The frame grew to 100 x 125 first and then kept that size once, with the client going
           // from 26 x 71 to 22 x 67. This third look, at 18 x 63, is the second in a row to find
           // it kept.
           EXPECT_FALSE(w.oversized()) << "from one look";
           return w.framed(false, lab(100, 125, 18, 63), kFollower);
         },
         {.traceSides = true, .commit = true, .place = true, .size = true, .oversized = true}},
        {[](FrameWatch& w) {
           // The client now has the whole outer size wanted, 30 x 100, and the frame is 27 + 100 +
           // 2 = 129 high. The changed sides are sent again, but must not end the oversized state,
           // or the client would be shrunk again.
           EXPECT_TRUE(w.oversized());
           // Around the client of the window's size: it stays so.
           return w.framed(false, lab(100, 129, 30, 100), kFollower);
         },
         resent({})},
        {[](FrameWatch& w) {
           EXPECT_TRUE(w.oversized());
           // Being framed anew is what clears the state, as the new frame may have no minimum
           // size.
           return w.framed(true, told(), kFollower);
         },
         resent({})},
        {[](FrameWatch& w) {
           EXPECT_FALSE(w.oversized()) << "kept for a new frame";
           return Actions{};
         },
         {}}}},
      {"a frame that catches up with a smaller client is not oversized",
       {{[](FrameWatch& w) { return w.framed(true, lab(300, 300, 296, 271), kFollower); },
         resent({{Recheck::Place, 150}, {Recheck::Settle, 100}})},
        {[](FrameWatch& w) { return w.framed(false, lab(300, 300, 26, 71), kFollower); },
         resent({})},
        {[](FrameWatch& w) { return w.framed(false, lab(30, 100, 26, 71), kFollower); },
         resent({})},
        {[](FrameWatch& w) { return w.framed(false, lab(30, 100, 22, 67), kFollower); },
         resent({})},
        {[](FrameWatch& w) {
           // The 300 x 300 frame was kept for one look only. The 30 x 100 one was then kept too as
           // the client shrank, but it is no larger than asked, so it doesn't count.
           EXPECT_FALSE(w.oversized());
           return Actions{};
         },
         {}}}},
      {"nothing is learnt of a window not placed yet",
       {{[](FrameWatch& w) { return w.framed(true, tree(), kUnplaced); },
         {.traceSides = true,
          .commit = true,
          .rechecks = {{Recheck::Place, 150}, {Recheck::Settle, 100}}}},
        {[](FrameWatch& w) {
           // With no place asked there is nothing to compare the corner with, and (0, 0) would
           // otherwise be taken for a shift.
           return w.toldPlace({0, 0}, kUnplaced);
         },
         {}},
        {[](FrameWatch& w) {
           // The look was asked for when the window was framed, but it is dropped when due because
           // the window still has no place.
           EXPECT_FALSE(w.due(Recheck::Place, kUnplaced));
           return Actions{};
         },
         {}}}},
      {"the bar placed is looked at three times, the last time managed anew if astray, once",
       {{[](FrameWatch& w) { return w.framed(true, told(), kBar); }, resent({}, false)},
        {[](FrameWatch& w) {
           return w.placeAsked({412, 10}, kBar);
         },
         kBarLooks},
        {[](FrameWatch& w) {
           // The three looks are already on their way, so asking the place again must not start
           // another set.
           return w.placeAsked({412, 10}, kBar);
         },
         {}},
        {[](FrameWatch& w) {
           // As asked at two looks in a row: the learning ends.
           return w.barRechecked(Recheck::BarPlace, {barFrame(), false, false}, kBar);
         },
         {}},
        {[](FrameWatch& w) {
           return w.barRechecked(Recheck::BarPlace, {barFrame(), false, false}, kBar);
         },
         {.learningOver = true}},
        {[](FrameWatch& w) {
           // 5 to the right of the 412 asked. The learning is over, so this is not taken for a
           // shift: the bounds are just sent again.
           Frame off = barFrame();
           off.x = 417;
           return w.barRechecked(Recheck::BarPlace, {off, false, false}, kBar);
         },
         {.commit = true, .place = true, .size = true}},
        {[](FrameWatch& w) {
           // Maximized alone is no reason to act while the place and size are right.
           return w.barRechecked(Recheck::BarPlace, {barFrame(), true, false}, kBar);
         },
         {}},
        {[](FrameWatch& w) {
           // Listed maximized, at its place and size (enlightenment): left.
           return w.barRechecked(Recheck::LastBarPlace, {barFrame(), true, false}, kBar);
         },
         {}},
        {[](FrameWatch& w) {
           // Kept maximized, of the screen's size (awesome): managed anew.
           return w.barRechecked(Recheck::LastBarPlace, {barFrame(), true, true}, kBar);
         },
         {.remanage = true}},
        {[](FrameWatch& w) {
           // The bar has been managed anew once already. A wrong size on a last look now only
           // sends the bounds again, which keeps the bar from being withdrawn and mapped in a
           // loop.
           return w.barRechecked(Recheck::LastBarPlace, {barFrame(), false, true}, kBar);
         },
         {.commit = true, .place = true, .size = true}},
        {[](FrameWatch& w) { return w.mappedAgain(kBar); },
         {.rechecks = {{Recheck::BarPlace, 150}, {Recheck::BarPlace, 1000}}}},
        {[](FrameWatch& w) { return w.mappedAgain(kFollower); }, {}}}},
      {"the bar asked with a shift a new frame took back is asked again",
       {{[](FrameWatch& w) { return w.framed(true, tile(), kBar); },
         resent({{Recheck::Settle, 100}}, false)},
        {[](FrameWatch& w) {
           return w.placeAsked({412, 10}, kBar);
         },
         kBarLooks},
        {[](FrameWatch& w) {
           // The client area where the frame was asked: a shift of 142, 248.
           return w.barRechecked(Recheck::BarPlace, {tile(), false, false}, kBar);
         },
         {.traceShift = true, .commit = true, .place = true, .learningOver = true}},
        {[](FrameWatch& w) {
           // The place sent includes the shift: (554, 258) for a bar meant to be at (412, 10).
           return w.placeAsked({412 + 142, 10 + 248}, kBar);
         },
         {}},
        {[](FrameWatch& w) {
           // No frame after all, told: the shift goes, the bar stays 142, 248 off.
           Frame none{412 + 142, 10 + 248, 200, 60, 0, 0, 0, 0, 0};
           // Told extents of zero replace the sides read from the tree, and the shift of 142, 248
           // came from those sides.
           none.fromExtents = true;
           return w.framed(false, none, kBar);
         },
         resent({}, false)},
        {[](FrameWatch& w) {
           Frame none{412 + 142, 10 + 248, 200, 60, 0, 0, 0, 0, 0};
           none.fromExtents = true;
           // The corner is exactly where the last request was sent, (554, 258). Only a comparison
           // with the place meant, (412, 10), shows that the bar is astray.
           return w.barRechecked(Recheck::BarPlace, {none, false, false}, kBar);
         },
         {.commit = true, .place = true, .size = true}}}},
      {"a bar astray that moved since it was asked again is asked again, not managed anew",
       {{[](FrameWatch& w) {
           return w.placeAsked({412, 10}, kBar);
         },
         kBarLooks},
        {[](FrameWatch& w) { return w.framed(false, borderless(300, 200), kBar); },
         resent({}, false)},
        {[](FrameWatch& w) {
           // Neither the frame's corner (300, 200) nor the client area's (300, 224) is at the
           // place asked, so no shift explains it. The watch asks again and remembers this corner
           // for the next look.
           return w.barRechecked(Recheck::BarPlace, {borderless(300, 200), false, false}, kBar);
         },
         {.commit = true, .place = true, .size = true}},
        {[](FrameWatch& w) {
           // The window manager catching up: on its way.
           return w.barRechecked(Recheck::LastBarPlace, {borderless(380, 40), false, false}, kBar);
         },
         {.commit = true, .place = true, .size = true}}}},
      {"the bar whose frame lost its borders, its client area kept, is asked again, then managed "
       "anew",
       {{[](FrameWatch& w) {
           return w.placeAsked({412, 10}, kBar);
         },
         kBarLooks},
        {[](FrameWatch& w) {
           // Not framed yet: where asked.
           return w.barRechecked(Recheck::BarPlace, {{412, 10, 200, 60}, false, false}, kBar);
         },
         {}},
        {[](FrameWatch& w) {
           // xfwm4's frame for a window it had maximized at its map, told
           // after the bordered one put the client area 5, 29 in: 5, 5 off.
           return w.framed(false, borderless(417, 15), kBar);
         },
         resent({}, false)},
        {[](FrameWatch& w) {
           // The client area is at 15 + 24 = 39, not at 10, so again no shift explains the 5, 5.
           // The corner (417, 15) is remembered; finding it unchanged at the last look is what
           // leads to managing the window anew.
           return w.barRechecked(Recheck::BarPlace, {borderless(417, 15), false, false}, kBar);
         },
         {.commit = true, .place = true, .size = true}},
        {[](FrameWatch& w) {
           // Left there by the place asked again: managed anew.
           return w.barRechecked(Recheck::LastBarPlace, {borderless(417, 15), false, false}, kBar);
         },
         {.remanage = true}},
        {[](FrameWatch& w) { return w.mappedAgain(kBar); },
         {.rechecks = {{Recheck::BarPlace, 150}, {Recheck::BarPlace, 1000}}}}}},
      {"the bar's shift learnt from an answer to its map is unlearnt by two looks where asked",
       {{[](FrameWatch& w) { return w.framed(true, barAt(412, 10), kBar); },
         resent({{Recheck::Settle, 100}}, false)},
        {[](FrameWatch& w) {
           // The frame is already known here, which lets the answer that comes next be read with
           // its 1 wide sides.
           return w.placeAsked({412, 10}, kBar);
         },
         kBarLooks},
        {[](FrameWatch& w) {
           // Told where it was mapped, 1, 1 short of the place asked (cwm).
           return w.toldPlace({411, 9}, kBar);
         },
         {.traceShift = true, .commit = true, .place = true, .learningOver = true}},
        {[](FrameWatch& w) {
           // The client area at (411 + 1, 9 + 1) matched the place asked, giving a shift of 1, 1,
           // so (412, 10) is now sent as (413, 11).
           return w.placeAsked({413, 11}, kBar);
         },
         {}},
        {[](FrameWatch& w) {
           // Where asked, shift and all: astray by it, asked again.
           return w.barRechecked(Recheck::BarPlace, {barAt(413, 11), false, false}, kBar);
         },
         {.commit = true, .place = true, .size = true}},
        {[](FrameWatch& w) {
           // The second look in a row with the corner exactly where it was sent: the window
           // manager places the frame, not the client area, so the shift goes and the place is
           // sent without it.
           return w.barRechecked(Recheck::BarPlace, {barAt(413, 11), false, false}, kBar);
         },
         {.traceShift = true, .commit = true, .place = true}},
        {[](FrameWatch& w) {
           EXPECT_EQ(w.shift(), QPoint());
           return w.placeAsked({412, 10}, kBar);
         },
         {}},
        {[](FrameWatch& w) {
           // With the shift gone, the corner is at the place meant, and even the last look finds
           // nothing to do.
           return w.barRechecked(Recheck::LastBarPlace, {barAt(412, 10), false, false}, kBar);
         },
         {}}}},
      {"a bar managed anew looks on until the shift its new frame tells is learnt again",
       {{[](FrameWatch& w) {
           return w.placeAsked({412, 10}, kBar);
         },
         kBarLooks},
        {[](FrameWatch& w) { return w.framed(true, titled(412, -13), kBar); }, resent({}, false)},
        {[](FrameWatch& w) {
           // The place was asked before the window was framed, so this reading only has it asked
           // again; the shift isn't learnt from it yet.
           return w.barRechecked(Recheck::BarPlace, {titled(412, -13), false, false}, kBar);
         },
         {.commit = true, .place = true, .size = true}},
        {[](FrameWatch& w) {
           return w.placeAsked({412, 10}, kBar);
         },
         {}},
        {[](FrameWatch& w) {
           // The same reading as before, but now the place has been asked since the framing: the
           // client area is at -13 + 23 = 10, so the shift is 0, 23.
           return w.barRechecked(Recheck::BarPlace, {titled(412, -13), false, false}, kBar);
         },
         {.traceShift = true, .commit = true, .place = true, .learningOver = true}},
        {[](FrameWatch& w) {
           return w.placeAsked({412, 33}, kBar);
         },
         {}},
        {[](FrameWatch& w) {
           // The place is right, as 33 - 23 = 10. It is being kept maximized at a wrong size that
           // has the bar managed anew.
           return w.barRechecked(Recheck::LastBarPlace, {titled(412, 10), true, true}, kBar);
         },
         {.remanage = true}},
        {[](FrameWatch& w) { return w.mappedAgain(kBar); },
         {.rechecks = {{Recheck::BarPlace, 150}, {Recheck::BarPlace, 1000}}}},
        {[](FrameWatch& w) {
           // The shift learnt before is still in use until the window is framed again, hence 33
           // and not 10.
           return w.placeAsked({412, 33}, kBar);
         },
         {}},
        {[](FrameWatch& w) {
           // Not framed yet, where the window was left: the old shift told.
           return w.barRechecked(Recheck::BarPlace, {titled(412, -13), false, false}, kBar);
         },
         {.commit = true, .place = true, .size = true}},
        {[](FrameWatch& w) { return w.framed(true, titled(412, -13), kBar); }, resent({}, false)},
        {[](FrameWatch& w) {
           // Framed anew, so the shift is being learnt again, and mapping again gave just two
           // looks, both used by now. The extra look in 500 ms is needed for the learning to
           // finish.
           return w.barRechecked(Recheck::BarPlace, {titled(412, -13), false, false}, kBar);
         },
         {.commit = true, .place = true, .size = true, .rechecks = {{Recheck::BarPlace, 500}}}},
        {[](FrameWatch& w) {
           // Sent without the old shift, which the new frame took back.
           return w.placeAsked({412, 10}, kBar);
         },
         {}},
        {[](FrameWatch& w) {
           // The shift of 0, 23 is found again and the learning ends, so no further look is asked
           // for.
           return w.barRechecked(Recheck::BarPlace, {titled(412, -13), false, false}, kBar);
         },
         {.traceShift = true, .commit = true, .place = true, .learningOver = true}}}},
  };
  for (Scenario& s : scenarios) {
    // A fresh watch for each scenario, so that no shift, look or managed-anew flag leaks from one
    // to the next.
    FrameWatch watch;
    for (std::size_t i = 0; i < s.actions.size(); ++i) {
      const Actions got = s.actions[i].event(watch);
      // A mismatch doesn't stop the scenario, so later steps may fail as a result of the first
      // one; read the earliest step reported first.
      EXPECT_EQ(got, s.actions[i].want) << s.name << ", step " << i << ": got " << describe(got);
    }
  }
}

}  // namespace
}  // namespace x11
