// The recorded draws of --draws, read as the rally takes them: whitespace-
// separated integers from 0 to 2^64 - 1, from a file or standard input
// ("-"). Nothing is read ahead of the rally, so a long or endless input
// costs no memory and stops being read when the run ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "rally/random.h"

namespace zopzap_rally {

class DrawReader final : public rally::RandomSource {
 public:
  // Opens `path`; error() says why it cannot be read (missing, a folder,
  // standard input closed).
  explicit DrawReader(const std::string& path);
  ~DrawReader() override;
  DrawReader(const DrawReader&) = delete;
  DrawReader& operator=(const DrawReader&) = delete;

  // The next draw modulo n; nullopt when the input has run out, or when it
  // holds a bad item or cannot be read (then error() says so).
  std::optional<std::int32_t> RandomBelow(std::int32_t n) override;

  // One line naming the input and what is wrong with it; empty while all is
  // well, and when the draws have merely run out.
  const std::string& error() const { return error_; }
  // Draws handed out so far; when they have run out, the missing one is
  // number drawsTaken() + 1.
  std::size_t drawsTaken() const { return taken_; }

 private:
  std::string name_;  // for messages: 'path' or standard input
  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  std::size_t taken_ = 0;
  std::string error_;
};

}  // namespace zopzap_rally
