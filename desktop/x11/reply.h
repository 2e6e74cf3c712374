// A reply of xcb's, freed with it.
#pragma once

#include <cstdlib>
#include <memory>

namespace x11 {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply* reply) {
  return Owned<Reply>(reply, &std::free);
}

}  // namespace x11
