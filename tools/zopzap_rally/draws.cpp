#include "zopzap_rally/draws.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace cli {

DrawsResult readDraws(const std::string& path) {
  DrawsResult result;
  std::string text;
  const std::string name = path == "-" ? "standard input" : "'" + path + "'";
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
    if (std::cin.bad()) return {{}, "cannot read the draws from standard input"};
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {{}, "cannot read the draws file " + name + ": " + std::strerror(errno)};
    text.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return {{}, "cannot read the draws file " + name};
  }
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    std::uint64_t value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end) {
      return {{},
              "draws in " + name + ": item " + std::to_string(result.draws.size() + 1) + " ('" +
                  word + "') is not an integer from 0 to 18446744073709551615"};
    }
    result.draws.push_back(value);
  }
  return result;
}

}  // namespace cli
