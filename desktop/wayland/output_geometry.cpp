/*
 * Works out the court, the buffer scale and the surface bounds from plain values, so each result
 * depends on its arguments alone. outputFor measures each output with courtOf, so choosing an
 * output and sizing the court follow the same order of preference.
 */
#include "wayland/output_geometry.h"

#include <algorithm>
#include <cmath>

namespace wayland {

QSize courtOf(const OutputDescription& facts) {
  if (!facts.startConfigured.isEmpty()) return facts.startConfigured;
  if (!facts.logical.isEmpty()) return facts.logical;
  if (facts.mode.isEmpty()) return {};
  const int scale = std::max(1, facts.scale);
  return {facts.mode.width() / scale, facts.mode.height() / scale};
}

std::size_t outputFor(const std::vector<OutputDescription>& outputs, QSize configured) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // A copy without its configure: courtOf puts that size first, and a match must rest on the
    // output's own mode, scale and logical size.
    OutputDescription unconfigured = outputs[i];
    unconfigured.startConfigured = {};
    if (courtOf(unconfigured) == configured) return i;
  }
  return 0;
}

double bufferScaleOf(const OutputDescription& facts) {
  const int whole = std::max(1, facts.scale);
  if (facts.viewports && facts.logical.width() > 0 && facts.mode.width() > 0) {
    // Rounding to 120ths undoes the rounding of the logical width: 1366 over 1093 is 1.2498, which
    // gives 150 / 120 = 1.25.
    const double fraction = std::round(120.0 * facts.mode.width() / facts.logical.width()) / 120.0;
    if (fraction >= 1 && fraction != whole) return fraction;
  }
  return whole;
}

QSize bufferSizeOf(QSize logical, double scale) {
  return {static_cast<int>(std::lround(logical.width() * scale)),
          static_cast<int>(std::lround(logical.height() * scale))};
}

Placement placementOf(const desktop::Outer& outer) {
  return {static_cast<std::uint32_t>(std::max(1, outer.width)),
          static_cast<std::uint32_t>(std::max(1, outer.height)), outer.top, outer.left};
}

}  // namespace wayland
