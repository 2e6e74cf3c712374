/*
 * Switches structure events on and off by resending a stored copy of Qt's event mask, which
 * follow() must fill before anything is sent.
 */
#include "x11/structure_events.h"

namespace x11 {

void StructureEvents::follow(Connection& x, xcb_window_t window) {
  qtEventMask_ = x.eventMaskOf(window);
  quiet_ = (qtEventMask_ & XCB_EVENT_MASK_STRUCTURE_NOTIFY) != 0;
}

void StructureEvents::dropExposures(Connection& x, xcb_window_t window) {
  // Cleared in the stored mask, so a later listen() does not bring exposures back.
  qtEventMask_ &= ~XCB_EVENT_MASK_EXPOSURE;
  sendMask(x, window);
}

void StructureEvents::listen(Connection& x, xcb_window_t window, bool on) {
  if (on == listening_) return;
  listening_ = on;
  sendMask(x, window);
}

void StructureEvents::sendMask(Connection& x, xcb_window_t window) const {
  x.setEventMask(window,
                 listening_ ? qtEventMask_ : qtEventMask_ & ~XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

void StructureEvents::expectSize(Connection& x, xcb_window_t window, QSize size) {
  // Qt learns the new size from the X server's answer.
  if (!quiet_) return;
  // Loud before the caller sends the resize, or the ConfigureNotify answering it could be missed.
  listen(x, window, true);
  awaitedSize_ = size;
}

void StructureEvents::quietenIf(Connection& x, xcb_window_t window, bool settled) {
  if (quiet_ && mapSeen_ && settled && !awaitedSize_) listen(x, window, false);
}

bool StructureEvents::sizeUnchanged(QSize size) {
  // knownSize_ starts as QSize's invalid -1 x -1, so a first size of 300 x 40 counts as changed.
  if (size == knownSize_) return true;
  knownSize_ = size;
  return false;
}

}  // namespace x11
