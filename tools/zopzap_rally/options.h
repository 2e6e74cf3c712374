// zopzap-rally's command line: the options, their parsing and the usage
// text. Parsing is pure: it prints nothing and never exits, so that the
// caller decides, and tests can feed it a table of argument lists.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zopzap_rally {

extern const char* const kUsage;

struct Options {
  std::int32_t width = 1024;
  std::int32_t height = 768;
  std::optional<std::uint64_t> ticks;  // --ticks, or --seconds times 20
  std::optional<std::uint64_t> seed;
  std::optional<std::string> drawsPath;
  std::optional<std::string> recordPath;
  std::optional<double> scale;
};

enum class Action { Run, Help, Version };

struct ParseResult {
  Action action = Action::Run;
  Options options;
  std::string error;  // one line, empty on success; the exit status is then 2
  bool ok() const { return error.empty(); }
};

// Parses the arguments after the program's name, in order. Options take
// their value as the next argument or after '='. The first --help or
// --version ends the parse; so does the first error.
ParseResult parseOptions(std::span<const std::string_view> args);

// The recording's size against the court's: --scale, or 0.25 for courts
// wider than 1280 and 0.5 for the others.
double recordingScale(const Options& options);

}  // namespace zopzap_rally
