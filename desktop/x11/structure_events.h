// How loud one of the program's windows is: the structure events the X
// server sends the program about it, kept to what it must hear, so that
// moves between ticks cost nothing. Every call with the program's lock
// held; the caller flushes.
#pragma once

#include <QSize>
#include <cstdint>
#include <optional>

#include "x11/connection.h"

namespace x11 {

// The window's structure events, quietened once its size has settled: the
// X server then no longer tells the program of its moves (the window
// manager's notice of every move among them), until the next change of
// size. Qt then believes the window mapped throughout, which it is but
// while minimized, when it is shown again at once.
class StructureEvents {
 public:
  // Qt's event mask for the window, as it is before the first map.
  void follow(Connection& x, xcb_window_t window);
  bool following() const { return quiet_; }
  // Exposures no longer reach the program.
  void dropExposures(Connection& x, xcb_window_t window);
  // The window is to be resized to `size` (X pixels): loud until the
  // server's answer has come.
  void expectSize(Connection& x, xcb_window_t window, QSize size);
  // A ConfigureNotify of `size` came in; whether it was the one awaited.
  bool awaitedSizeCame(QSize size) {
    if (awaitedSize_ != size) return false;
    awaitedSize_.reset();
    return true;
  }
  void mapChanged(bool mapped) { mapSeen_ = mapped; }
  // Quiet from now on where the window is mapped in Qt's eyes, its size
  // confirmed and `settled` holds (sized, its place not being learnt).
  void quietenIf(Connection& x, xcb_window_t window, bool settled);
  // True if a ConfigureNotify of this size leaves the size as it was.
  bool sizeUnchanged(QSize size);

 private:
  void listen(Connection& x, xcb_window_t window, bool on);
  // Sets Qt's event mask, less what the window no longer hears of.
  void sendMask(Connection& x, xcb_window_t window) const;

  bool quiet_ = false, listening_ = true, mapSeen_ = false;
  std::optional<QSize> awaitedSize_;  // asked for, not yet seen
  std::uint32_t qtEventMask_ = 0;
  QSize knownSize_;
};

}  // namespace x11
