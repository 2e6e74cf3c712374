/*
 * Replays recorded draws in order; a call on an exhausted list moves nothing.
 */
#include "rally/random.h"

namespace rally {

std::optional<std::int32_t> ReplayRandom::RandomBelow(std::int32_t n) {
  if (next_ == draws_.size()) return std::nullopt;
  return static_cast<std::int32_t>(draws_[next_++] % static_cast<std::uint64_t>(n));
}

}  // namespace rally
