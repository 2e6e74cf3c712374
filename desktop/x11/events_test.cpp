/*
 * Checks the translation of X events and the rule for sparing Qt a ConfigureNotify. No X server is
 * needed: the tests fill xcb event structs on the stack, pass them as generic events and compare
 * what comes back. The Qt rule is tried on all four pairs of role and size.
 */
#include "x11/events.h"

#include <gtest/gtest.h>

namespace x11 {
namespace {

TEST(Notices, EachEventIsNewsOfItsKindAboutItsWindow) {
  // windowEventOf() only compares atoms, so any distinct values other than zero serve here.
  const xcb_atom_t extents = 401, state = 402, other = 403;
  xcb_reparent_notify_event_t reparent{};
  reparent.response_type = XCB_REPARENT_NOTIFY;
  reparent.window = 7;
  EXPECT_EQ(windowEventOf(reinterpret_cast<xcb_generic_event_t&>(reparent), extents, state).kind,
            WindowEvent::Kind::Reframed);
  EXPECT_EQ(windowEventOf(reinterpret_cast<xcb_generic_event_t&>(reparent), extents, state).window,
            7u);

  xcb_configure_notify_event_t configure{};
  configure.response_type = XCB_CONFIGURE_NOTIFY | 0x80;  // sent by the window manager
  configure.window = 8;
  configure.x = 414;
  configure.y = 31;
  configure.width = 196;
  configure.height = 37;
  configure.border_width = 1;  // given by a window manager that does not reparent
  const WindowEvent c =
      windowEventOf(reinterpret_cast<xcb_generic_event_t&>(configure), extents, state);
  EXPECT_EQ(c.kind, WindowEvent::Kind::Configured);
  EXPECT_EQ(c.place, QPoint(414, 31));
  EXPECT_EQ(c.size, QSize(196, 37));
  EXPECT_EQ(c.border, 1);
  EXPECT_TRUE(c.fromWindowManager);
  // The same event without the top bit, as the server itself would send it: the kind stays, only
  // the flag has to drop.
  configure.response_type = XCB_CONFIGURE_NOTIFY;
  EXPECT_FALSE(windowEventOf(reinterpret_cast<xcb_generic_event_t&>(configure), extents, state)
                   .fromWindowManager);

  xcb_property_notify_event_t property{};
  property.response_type = XCB_PROPERTY_NOTIFY;
  property.window = 9;
  // One row for each outcome of a property change; the last shows that an atom matching neither
  // argument leaves the kind at None.
  struct Case {
    xcb_atom_t atom;
    WindowEvent::Kind kind;
  } const properties[] = {{extents, WindowEvent::Kind::ExtentsChanged},
                          {state, WindowEvent::Kind::StateChanged},
                          {other, WindowEvent::Kind::None}};
  for (const Case& p : properties) {
    property.atom = p.atom;
    // The fourth argument keeps its default, XCB_ATOM_NONE, so StateChanged can come only from the
    // wmState match.
    EXPECT_EQ(windowEventOf(reinterpret_cast<xcb_generic_event_t&>(property), extents, state).kind,
              p.kind)
        << p.atom;
  }
}

TEST(Notices, OnlyAFollowersMovesAreKeptFromQt) {
  EXPECT_TRUE(qtMaySkipConfigure(Role::Follower, true));
  EXPECT_FALSE(qtMaySkipConfigure(Role::Follower, false));  // a new size: Qt must know it
  EXPECT_FALSE(qtMaySkipConfigure(Role::Main, true));       // Qt places the About box by the bar
  EXPECT_FALSE(qtMaySkipConfigure(Role::Main, false));
}

}  // namespace
}  // namespace x11
