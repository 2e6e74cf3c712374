// Reading a recorded list of draws for --draws: whitespace-separated
// integers from 0 to 2^64 - 1, from a file or standard input ("-").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

struct DrawsResult {
  std::vector<std::uint64_t> draws;
  std::string error;  // one line naming the source and the bad item; empty on success
  bool ok() const { return error.empty(); }
};

DrawsResult readDraws(const std::string& path);

}  // namespace cli
