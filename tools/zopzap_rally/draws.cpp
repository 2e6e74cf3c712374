/*
 * Supplies the rally's random numbers from a text file or standard input, reading one item per
 * draw at the moment it is asked for. The constructor opens the source or leaves a message in
 * error_. RandomBelow returns nothing both when the draws have run out and on an error; error_
 * tells the two apart and, once set, stops further reading.
 */
#include "zopzap_rally/draws.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace zopzap_rally {
namespace {

// The longest item that can be a valid draw: 2^64 - 1 has 20 digits.
constexpr std::size_t kLongestDraw = 20;

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The item as a message shows it: what is not printable escaped, and cut
// after kLongestDraw characters.
std::string shown(const std::string& item, bool cut) {
  std::string out;
  for (const char c : item) {
    const auto u = static_cast<unsigned char>(c);
    // The backslash is escaped too, so a literal \x0a in the item cannot be mistaken for an
    // escaped newline.
    if (u >= 0x20 && u < 0x7f && c != '\\') {
      out += c;
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      ((out += "\\x") += kHex[u >> 4]) += kHex[u & 15];
    }
  }
  return cut ? out + "..." : out;
}

}  // namespace

DrawReader::DrawReader(const std::string& path) {
  if (path == "-") {
    name_ = "standard input";
    // Fails if descriptor 0 is closed, which reports the problem before the first draw.
    if (fcntl(0, F_GETFD) == -1) {
      error_ = "cannot read the draws from standard input: " + std::string(std::strerror(errno));
      return;
    }
    file_ = stdin;
    return;
  }
  name_ = "'" + path + "'";
  file_ = std::fopen(path.c_str(), "rb");
  struct stat info {};
  // fopen can succeed on a directory, so errno is set by hand for the message below.
  if (file_ != nullptr && fstat(fileno(file_), &info) == 0 && S_ISDIR(info.st_mode)) errno = EISDIR;
  if (file_ == nullptr || S_ISDIR(info.st_mode)) {
    error_ = "cannot read the draws file " + name_ + ": " + std::strerror(errno);
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    return;
  }
  // Stays unset for stdin, which the destructor must leave open.
  ownsFile_ = true;
}

DrawReader::~DrawReader() {
  if (ownsFile_) std::fclose(file_);
}

std::optional<std::int32_t> DrawReader::RandomBelow(std::int32_t n) {
  if (file_ == nullptr || !error_.empty()) return std::nullopt;
  int c = std::getc(file_);
  while (c != EOF && isSpace(c)) c = std::getc(file_);
  std::string item;
  // Stops at 21 characters, enough to know the item is too long without storing all of it.
  while (c != EOF && !isSpace(c) && item.size() <= kLongestDraw) {
    item += static_cast<char>(c);
    c = std::getc(file_);
  }
  // Tested before the empty item, because getc returns EOF for an error as well as for the end.
  if (std::ferror(file_)) {
    error_ = "cannot read the draws from " + name_ + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (item.empty()) return std::nullopt;  // run out
  std::uint64_t value = 0;
  const char* end = item.data() + item.size();
  const auto [ptr, ec] = std::from_chars(item.data(), end, value);
  if (item.size() > kLongestDraw || ec != std::errc() || ptr != end) {
    const bool cut = item.size() > kLongestDraw;
    if (cut) item.resize(kLongestDraw);
    error_ = "draws in " + name_ + ": item " + std::to_string(taken_ + 1) + " ('" +
             shown(item, cut) + "') is not an integer from 0 to 18446744073709551615";
    return std::nullopt;
  }
  ++taken_;
  // Requires n > 0. A value of 17 with n = 5 gives 2.
  return static_cast<std::int32_t>(value % static_cast<std::uint64_t>(n));
}

}  // namespace zopzap_rally
