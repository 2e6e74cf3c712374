/*
 * Works out a size, a buffer scale and a placement from the facts passed in, keeping no state.
 */
#include "wayland/decisions.h"

#include <algorithm>

namespace wayland {

QSize courtOf(const OutputFacts& facts) {
  if (!facts.startConfigured.isEmpty()) return facts.startConfigured;
  if (!facts.logical.isEmpty()) return facts.logical;
  if (facts.mode.isEmpty()) return {};
  // A 2560x1440 mode at scale 2 gives 1280x720; a scale of 0 counts as 1.
  const int scale = bufferScaleOf(facts);
  return {facts.mode.width() / scale, facts.mode.height() / scale};
}

int bufferScaleOf(const OutputFacts& facts) {
  return std::max(1, facts.scale);
}

Placement placementOf(const desktop::Outer& outer) {
  return {static_cast<std::uint32_t>(std::max(1, outer.width)),
          static_cast<std::uint32_t>(std::max(1, outer.height)), outer.top, outer.left};
}

}  // namespace wayland
