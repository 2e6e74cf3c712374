// The rally's source of chance: an interface with a portable seeded generator
// and a replay of recorded draws. The engine draws only through RandomSource;
// nothing here reads a clock or a global generator. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace rally {

class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // Returns an integer from 0 to n - 1, or std::nullopt when the source has
  // no value left (a replay that has run out); it never invents a value.
  // REQUIRES: n > 0.
  virtual std::optional<std::int32_t> RandomBelow(std::int32_t n) = 0;
};

// SplitMix64 (Steele, Lea, Flood 2014) with Lemire's unbiased bounded draw on
// its upper 32 bits. Both are defined bit for bit here, so a seed gives the
// same sequence with every compiler and standard library. Never runs out.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}

  std::optional<std::int32_t> RandomBelow(std::int32_t n) override { return below(n); }

  // The same draw without the optional, for callers that hold the concrete
  // type. REQUIRES: n > 0.
  std::int32_t below(std::int32_t n) {
    // Lemire, "Fast Random Integer Generation in an Interval" (2019): the
    // high half of x * n is uniform on 0..n-1 once the low half is outside
    // the 2^32 mod n values that would bias it.
    const auto range = static_cast<std::uint32_t>(n);
    std::uint64_t m = (next() >> 32) * range;
    if (static_cast<std::uint32_t>(m) < range) [[unlikely]] {
      const std::uint32_t threshold = (0u - range) % range;
      while (static_cast<std::uint32_t>(m) < threshold) m = (next() >> 32) * range;
    }
    return static_cast<std::int32_t>(m >> 32);
  }

  // The next raw 64-bit output of the generator.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

// Replays a recorded list: the k-th call of RandomBelow(n) returns
// draws[k] % n, and std::nullopt once the list is exhausted.
class ReplayRandom final : public RandomSource {
 public:
  explicit ReplayRandom(std::vector<std::uint64_t> draws) : draws_(std::move(draws)) {}

  std::optional<std::int32_t> RandomBelow(std::int32_t n) override;

  // Number of draws handed out so far; when the list has run out, the draw
  // that was missing is number drawsTaken() + 1, counting from 1.
  std::size_t drawsTaken() const { return next_; }

 private:
  std::vector<std::uint64_t> draws_;
  std::size_t next_ = 0;
};

}  // namespace rally
