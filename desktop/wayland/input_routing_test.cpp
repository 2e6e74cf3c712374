/*
 * Drives InputRouter with scripted pointer, button and window events and checks the exact actions
 * it answers with, needing neither a compositor nor widgets. The large test is a table of
 * scenarios whose steps pair an Event with the expected action list; feed() turns the event into
 * the matching router call and the answer into a vector, so one comparison serves the four event
 * types. Steps of a scenario share one router, so their order is part of the test. pointerLeft()
 * and the keysym mapping of boxKey() have tests of their own.
 */
#include "wayland/input_routing.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <string>
#include <variant>
#include <vector>

namespace wayland {
namespace {

using Kind = InputAction::Kind;

// A title bar 20 high; the bar's close box covers x 178-195, y 2-17, the
// box's x 100-115, y 3-16.
constexpr int kTitleBar = 20;
// QRect takes x, y, width and height, so the last column inside is 178 + 18 - 1 = 195 and the last
// row 2 + 16 - 1 = 17.
const QRect kBarCloseBox(178, 2, 18, 16);
const QRect kBoxCloseBox(100, 3, 16, 14);

// One event for the router, and the actions it must answer with.
struct Move {
  Client on;
  // On the whole surface, title bar included, whereas a hover or mouse action counts from below
  // it: y 30 here is y 10 there.
  QPointF at;
};
struct Button {
  bool pressed;
};
// Carries no data; its type alone tells feed() which call to make.
struct BarShown {};
struct BoxShown {
  bool shown;
};
using Event = std::variant<Move, Button, BarShown, BoxShown>;
struct Step {
  // An empty `actions` demands that the router answer nothing at all, which differs from
  // kHoverNone, an action in its own right.
  Event event;
  std::vector<InputAction> actions;
};

const InputAction kHoverNone = InputAction::hoverNone();
const InputAction kCloseBar = InputAction::closeBar();
const InputAction kCloseBox = InputAction::closeBox();
InputAction hover(Client c, QPointF at) {
  return InputAction::hover(c, at);
}
InputAction mouse(Client c, QPointF at, bool pressed) {
  return InputAction::mouse(c, at, pressed);
}
InputAction moveBar(int dx, int dy) {
  return InputAction::moveBar({dx, dy});
}

// barShown() and boxShown() return nothing, so steps with those events must expect an empty list.
std::vector<InputAction> feed(InputRouter& router, const Event& event) {
  if (const auto* m = std::get_if<Move>(&event)) {
    const std::optional<InputAction> action = router.pointerAt(m->on, m->at);
    return action ? std::vector{*action} : std::vector<InputAction>{};
  }
  if (const auto* b = std::get_if<Button>(&event)) return router.leftButton(b->pressed);
  if (std::holds_alternative<BarShown>(event)) {
    router.barShown();
  } else {
    // This branch takes whatever is left of the variant: a new Event alternative needs its own
    // branch above, or std::get throws here.
    router.boxShown(std::get<BoxShown>(event).shown ? std::optional(kBoxCloseBox) : std::nullopt);
  }
  return {};
}

// Used for the failure message alone. Kind and client appear as their enum positions, so "kind 2
// client 1" is MoveBar on Bar.
std::string describe(const std::vector<InputAction>& actions) {
  std::string text;
  for (const InputAction& a : actions) {
    text += "{kind " + std::to_string(static_cast<int>(a.kind)) + " client " +
            std::to_string(static_cast<int>(a.client)) + " at " + std::to_string(a.at.x()) + "," +
            std::to_string(a.at.y()) + (a.pressed ? " pressed" : "") + " by " +
            std::to_string(a.by.x()) + "," + std::to_string(a.by.y()) + "} ";
  }
  return text;
}

// Expected values follow from the two rectangles and the title bar's height. Rows 0 to 19 are
// title bar and row 20 is client row 0. A drag reports only its total, at the release: grabbed at
// (50, 19) and let go at (90, 12), it gives (40, -7). Passing over another surface answers
// kHoverNone but keeps the drag, and a grab let go where it began still yields moveBar(0, 0).
TEST(InputRouter, TitleBarsCloseBoxesClientAreasDragsAndTheModalBox) {
  const Button press{true}, release{false};
  struct Scenario {
    const char* name;
    std::vector<Step> steps;
  } scenarios[] = {
      {"before the bar the start window takes nothing",
       {{Move{Client::Bar, {50, 30}}, {kHoverNone}}, {press, {}}, {release, {}}}},
      {"the title bar's last row starts a drag, which ends where the button is let go",
       {{BarShown{}, {}},
        {Move{Client::Bar, {50, 19}}, {kHoverNone}},
        {press, {}},
        {Move{Client::Bar, {80, 10}}, {}},
        {Move{Client::Bar, {90, 12}}, {}},
        {release, {moveBar(40, -7)}},
        {Move{Client::Bar, {50, 19}}, {kHoverNone}},
        {press, {}},
        {Move{Client::None, {3, 3}}, {kHoverNone}},
        {Move{Client::Bar, {50, 19}}, {}},
        {release, {moveBar(0, 0)}}}},
      {"the client area's first row goes to the bar's widgets",
       {{BarShown{}, {}},
        {Move{Client::Bar, {50, 20}}, {hover(Client::Bar, {50, 0})}},
        {press, {mouse(Client::Bar, {50, 0}, true)}},
        {release, {mouse(Client::Bar, {50, 0}, false)}}}},
      {"the close box's edges are in it, one pixel beyond is title bar",
       {{BarShown{}, {}},
        {Move{Client::Bar, {178, 2}}, {kHoverNone}},
        {press, {}},
        {release, {kCloseBar}},
        {Move{Client::Bar, {195, 17}}, {kHoverNone}},
        {press, {}},
        {release, {kCloseBar}},
        {Move{Client::Bar, {196, 17}}, {kHoverNone}},
        {press, {}},
        {release, {moveBar(0, 0)}},
        {Move{Client::Bar, {177, 2}}, {kHoverNone}},
        {press, {}},
        {release, {moveBar(0, 0)}},
        {Move{Client::Bar, {180, 1}}, {kHoverNone}},
        {press, {}},
        {release, {moveBar(0, 0)}}}},
      {"a close box acts only where it was pressed and let go",
       {{BarShown{}, {}},
        {Move{Client::Bar, {180, 5}}, {kHoverNone}},
        {press, {}},
        {Move{Client::Bar, {180, 30}}, {hover(Client::Bar, {180, 10})}},
        {release, {mouse(Client::Bar, {180, 10}, false)}},
        {Move{Client::Bar, {180, 5}}, {kHoverNone}},
        {release, {}}}},
      {"while the box is open only the box takes clicks",
       {{BarShown{}, {}},
        {BoxShown{true}, {}},
        {Move{Client::Bar, {50, 30}}, {kHoverNone}},
        {press, {}},
        {release, {}},
        {Move{Client::Bar, {50, 10}}, {kHoverNone}},
        {press, {}},
        {Move{Client::Bar, {90, 10}}, {kHoverNone}},
        {release, {}},
        {Move{Client::Bar, {180, 5}}, {kHoverNone}},
        {press, {}},
        {release, {}},
        {Move{Client::Box, {20, 20}}, {hover(Client::Box, {20, 0})}},
        {press, {mouse(Client::Box, {20, 0}, true)}},
        {release, {mouse(Client::Box, {20, 0}, false)}},
        {Move{Client::Box, {100, 3}}, {kHoverNone}},
        {press, {}},
        {release, {kCloseBox}},
        {Move{Client::Box, {50, 10}}, {kHoverNone}},
        {press, {}},
        {release, {}}}},
      {"a press on the box's close box let go on the bar's does not end the program",
       {{BarShown{}, {}},
        {BoxShown{true}, {}},
        {Move{Client::Box, {105, 5}}, {kHoverNone}},
        {press, {}},
        {Move{Client::Bar, {180, 5}}, {kHoverNone}},
        {release, {}}}},
      {"once the box has gone, its place takes nothing and the bar takes clicks again",
       {{BarShown{}, {}},
        {BoxShown{true}, {}},
        {Move{Client::Box, {20, 20}}, {hover(Client::Box, {20, 0})}},
        {BoxShown{false}, {}},
        {press, {}},
        {release, {}},
        {Move{Client::Box, {20, 20}}, {kHoverNone}},
        {Move{Client::Bar, {50, 30}}, {hover(Client::Bar, {50, 10})}},
        {press, {mouse(Client::Bar, {50, 10}, true)}}}},
      {"the pointer gone, a click means nothing",
       {{BarShown{}, {}},
        {Move{Client::Bar, {50, 30}}, {hover(Client::Bar, {50, 10})}},
        {Move{Client::None, {5, 5}}, {kHoverNone}},
        {press, {}}}},
  };
  for (const Scenario& s : scenarios) {
    // A fresh router for each scenario, so no drag or open box carries over. It starts with the
    // bar not shown, which is why the scenarios after the first open with BarShown.
    InputRouter router(kTitleBar, kBarCloseBox);
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
      const std::vector<InputAction> got = feed(router, s.steps[i].event);
      // The step number counts from 0, BarShown included. A failed step does not stop the
      // scenario, so later failures may merely follow from the first.
      EXPECT_EQ(got, s.steps[i].actions) << s.name << ", step " << i << ": got " << describe(got);
    }
  }
}

// Apart from the table because Event has no alternative for pointerLeft(). The hover first puts
// the pointer over the client area, where a press would otherwise give a mouse action at (50, 10).
TEST(InputRouter, PointerLeftMeansOverNothing) {
  InputRouter router(kTitleBar, kBarCloseBox);
  router.barShown();
  EXPECT_EQ(router.pointerAt(Client::Bar, {50, 30}), hover(Client::Bar, {50, 10}));
  EXPECT_EQ(router.pointerLeft(), kHoverNone);
  EXPECT_TRUE(router.leftButton(true).empty());
}

// Return and the keypad's Enter must stay distinct Qt keys; a letter and an arrow stand for the
// keysyms that map to nothing.
TEST(BoxKey, TheKeysTheBoxAnswersTo) {
  const struct {
    std::uint32_t keysym;
    std::optional<int> key;
  } cases[] = {
      {XKB_KEY_Return, Qt::Key_Return}, {XKB_KEY_KP_Enter, Qt::Key_Enter},
      {XKB_KEY_Escape, Qt::Key_Escape}, {XKB_KEY_space, Qt::Key_Space},
      {XKB_KEY_Tab, Qt::Key_Tab},       {XKB_KEY_a, std::nullopt},
      {XKB_KEY_Up, std::nullopt},
  };
  // The keysym is printed because the cases share this one line, which alone would not tell which
  // of them failed.
  for (const auto& c : cases) EXPECT_EQ(boxKey(c.keysym), c.key) << c.keysym;
}

}  // namespace
}  // namespace wayland
