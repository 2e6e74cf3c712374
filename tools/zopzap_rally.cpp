// zopzap-rally: plays the rally headless and prints it as CSV, one row per
// tick. Start-up is the desktop program's own (serve on 1024 x 768, then the
// court takes the given size), so a seed and a court reproduce its rally.
//
// Exit status: 0 done, 1 output could not be written, 2 bad arguments,
// 3 the recorded draws ran out.
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "rally/rally.h"

namespace {

constexpr const char* kUsage =
    "Usage: zopzap-rally [--court WIDTHxHEIGHT] [--ticks N] [--seed S | --draws FILE]\n"
    "Play Zop-Zap's rally without a display and print it as CSV, one row per tick.\n"
    "\n"
    "  --court WIDTHxHEIGHT  the desktop's size in pixels (default 1024x768)\n"
    "  --ticks N             number of 50 ms ticks to play (default 100)\n"
    "  --seed S              seed of the random source, 0 to 2^64-1 (default: from the\n"
    "                        clock, printed on stderr)\n"
    "  --draws FILE          replay recorded draws instead: whitespace-separated integers,\n"
    "                        each draw below n taking the next one modulo n; - reads stdin\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Row 0 is the state right after start-up, row k the state after tick k.\n"
    "Exit status: 0 done, 1 write error, 2 bad arguments, 3 the draws ran out.\n";

constexpr const char* kHeader =
    "tick,puck_left,puck_top,green_left,green_top,red_left,red_top,steps_per_tick,"
    "puck_goes_left,puck_vertical,green_vertical,green_goes_left,red_vertical,red_goes_left\n";

struct Options {
  std::int32_t width = 1024;
  std::int32_t height = 768;
  std::uint64_t ticks = 100;
  std::optional<std::uint64_t> seed;
  std::optional<std::string> drawsPath;
};

struct UsageError {
  std::string message;
};

template <typename T>
std::optional<T> parseNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

void parseCourt(std::string_view text, Options& options) {
  const auto x = text.find('x');
  const auto width =
      x == std::string_view::npos ? std::nullopt : parseNumber<std::int32_t>(text.substr(0, x));
  const auto height =
      x == std::string_view::npos ? std::nullopt : parseNumber<std::int32_t>(text.substr(x + 1));
  if (!width || !height || *width <= 0 || *height <= 0) {
    throw UsageError{"invalid --court '" + std::string(text) +
                     "': expected WIDTHxHEIGHT with positive integer sizes"};
  }
  options.width = *width;
  options.height = *height;
}

Options parseArguments(int argc, char** argv) {
  Options options;
  bool seen[4] = {};  // court, ticks, seed, draws
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (arg == "--version") {
      std::printf("zopzap-rally %s\n", ZOPZAP_VERSION);
      std::exit(0);
    }
    std::string_view value;
    bool inlineValue = false;
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    static constexpr std::string_view kNames[] = {"--court", "--ticks", "--seed", "--draws"};
    int which = -1;
    for (int k = 0; k < 4; ++k) {
      if (arg == kNames[k]) which = k;
    }
    if (which < 0) throw UsageError{"unknown argument '" + std::string(argv[i]) + "'"};
    if (!inlineValue) {
      if (i + 1 == argc) throw UsageError{"option " + std::string(arg) + " needs a value"};
      value = argv[++i];
    }
    if (seen[which]) throw UsageError{"option " + std::string(arg) + " given twice"};
    seen[which] = true;
    switch (which) {
      case 0:
        parseCourt(value, options);
        break;
      case 1: {
        const auto ticks = parseNumber<std::uint64_t>(value);
        if (!ticks) {
          throw UsageError{"invalid --ticks '" + std::string(value) +
                           "': expected a non-negative integer"};
        }
        options.ticks = *ticks;
        break;
      }
      case 2:
        options.seed = parseNumber<std::uint64_t>(value);
        if (!options.seed) {
          throw UsageError{"invalid --seed '" + std::string(value) +
                           "': expected an integer from 0 to 18446744073709551615"};
        }
        break;
      case 3:
        options.drawsPath = std::string(value);
        break;
    }
  }
  if (options.seed && options.drawsPath) {
    throw UsageError{"--seed and --draws exclude each other"};
  }
  return options;
}

std::vector<std::uint64_t> readDraws(const std::string& path) {
  std::string text;
  const std::string name = path == "-" ? "standard input" : "'" + path + "'";
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
    if (std::cin.bad()) throw UsageError{"cannot read the draws from standard input"};
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      throw UsageError{"cannot read the draws file " + name + ": " + std::strerror(errno)};
    }
    text.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) throw UsageError{"cannot read the draws file " + name};
  }
  std::vector<std::uint64_t> draws;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const auto value = parseNumber<std::uint64_t>(word);
    if (!value) {
      throw UsageError{"draws in " + name + ": item " + std::to_string(draws.size() + 1) + " ('" +
                       word + "') is not an integer from 0 to 18446744073709551615"};
    }
    draws.push_back(*value);
  }
  return draws;
}

std::uint64_t seedFromClock() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                    std::chrono::nanoseconds(1));
}

// CSV rows collected in a large buffer: a day of rally is about 100 MB of
// text, and a write per row would cost more than the rally itself.
class RowWriter {
 public:
  RowWriter() { buffer_.reserve(kFlushAt + 256); }
  ~RowWriter() { flush(); }

  void header() { buffer_ += kHeader; }

  void row(std::uint64_t tick, const rally::Rally& r) {
    put(tick);
    for (const std::int32_t v :
         {r.Puck.Left, r.Puck.Top, r.SpGreen.Left, r.SpGreen.Top, r.SpRed.Left, r.SpRed.Top,
          r.StepsPerTick, std::int32_t{r.PuckGoesLeft}, static_cast<std::int32_t>(r.PuckVertical),
          static_cast<std::int32_t>(r.GreenVertical), std::int32_t{r.GreenGoesLeft},
          static_cast<std::int32_t>(r.RedVertical), std::int32_t{r.RedGoesLeft}}) {
      buffer_ += ',';
      put(v);
    }
    buffer_ += '\n';
    if (buffer_.size() >= kFlushAt) flush();
  }

  // Writes out what is buffered; false once any write has failed.
  bool flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size())
      ok_ = false;
    buffer_.clear();
    if (std::fflush(stdout) != 0) ok_ = false;
    return ok_;
  }

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;

  template <typename T>
  void put(T value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    buffer_.append(digits, result.ptr);
  }

  std::string buffer_;
  bool ok_ = true;
};

int run(const Options& options) {
  std::optional<rally::SeededRandom> seeded;
  std::optional<rally::ReplayRandom> replay;
  rally::RandomSource* random = nullptr;
  if (options.drawsPath) {
    random = &replay.emplace(readDraws(*options.drawsPath));
  } else {
    const std::uint64_t seed = options.seed.value_or(seedFromClock());
    if (!options.seed) std::fprintf(stderr, "zopzap-rally: seed %llu\n", (unsigned long long)seed);
    random = &seeded.emplace(seed);
  }

  RowWriter out;
  out.header();
  rally::Rally r;
  bool ok = rally::ServeAndFitCourt(r, *random, options.width, options.height);
  if (ok) out.row(0, r);
  for (std::uint64_t tick = 1; ok && tick <= options.ticks; ++tick) {
    ok = rally::GameStep(r, *random);
    if (ok) out.row(tick, r);
  }
  if (!out.flush()) {
    std::fprintf(stderr, "zopzap-rally: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  if (!ok) {
    std::fprintf(stderr, "zopzap-rally: the draws ran out: draw %zu is missing\n",
                 replay->drawsTaken() + 1);
    return 3;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parseArguments(argc, argv));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "zopzap-rally: %s (see --help)\n", e.message.c_str());
    return 2;
  }
}
