// The geometry of the output and of the layer surfaces on it, as pure
// functions of what the compositor tells: the court an output gives, the
// scale the buffers are drawn at, and where a layer surface goes for a
// window's outer bounds. No Wayland call here; the table tests drive them.
#pragma once

#include <QSize>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "desktop/platform.h"

namespace wayland {

// What the compositor tells of its output.
struct OutputDescription {
  QSize mode;              // the current mode, in the output's pixels, as wl_output tells it
  int scale = 1;           // wl_output's integer scale (1 where it tells none)
  QSize logical;           // xdg-output's logical size; empty where not told
  QSize startConfigured;   // the first configure of a surface anchored to all four edges
  bool viewports = false;  // the compositor offers wp_viewporter
};

// The court: the output in logical pixels. The size a surface anchored to
// all four edges was given is the compositor's own word for it; else
// xdg-output's logical size; else the mode divided by the scale (truncated).
// Empty where nothing is known.
QSize courtOf(const OutputDescription& facts);

// Of `outputs`, the one a surface anchored to all four edges and given no
// output was put on, by the size its first configure gave: the first whose
// court (courtOf, before any configure) is `configured`; else the first.
std::size_t outputFor(const std::vector<OutputDescription>& outputs, QSize configured);

// The factor the surfaces' buffers are drawn at. Where xdg-output's logical
// size says the output is scaled by a fraction (a 2880-pixel mode 1920
// logical pixels wide: 1.5) and viewports can show a buffer at a size of its
// own, that fraction, in 120ths as the fractional-scale protocol has it;
// else the output's integer scale (which such a compositor rounds up), at
// least 1.
double bufferScaleOf(const OutputDescription& facts);

// A layer surface anchored to the output's top and left edges: its size
// and its margins from them, in logical pixels.
struct Placement {
  std::uint32_t width = 1, height = 1;
  std::int32_t top = 0, left = 0;
  bool operator==(const Placement&) const = default;
};

// Where the surface goes for `outer` (court coordinates: the output's
// top-left is 0, 0). A side below 1 is 1: the protocol takes 0 for "the
// compositor chooses", which is an error without opposite anchors.
Placement placementOf(const desktop::Outer& outer);

// The size of `outer`.
inline QSize sizeOf(const desktop::Outer& outer) {
  return {outer.width, outer.height};
}

// The buffer of a surface of `logical` size at `scale`: each side rounded
// to the nearest pixel, halves away from zero.
QSize bufferSizeOf(QSize logical, double scale);

}  // namespace wayland
