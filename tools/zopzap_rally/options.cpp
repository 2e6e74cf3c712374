/*
 * Turns the argument list into a filled Options or one error line. parseOptions walks the
 * arguments once from the left, finds each name's index in kNames and passes that index with the
 * value to apply, which parses the text and stores the result. Errors travel back as strings,
 * where empty means success, and the first one ends the walk. Conflicts between options are judged
 * only after the walk. recordingScale works afterwards on the finished Options.
 */
#include "zopzap_rally/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zopzap_rally {

// The defaults quoted here are set elsewhere: the court in Options, the tick counts in run() and
// the scale in recordingScale. A change to one of them has to be made in this text too.
const char* const kUsage =
    "Usage: zopzap-rally [--court WIDTHxHEIGHT] [--ticks N | --seconds S] [--seed S | --draws "
    "FILE]\n"
    "                    [--record FILE.gif [--scale F]]\n"
    "Play Zop-Zap's rally without a display and print it as CSV, one row per tick.\n"
    "\n"
    "  --court WIDTHxHEIGHT  the desktop's size in pixels (default 1024x768)\n"
    "  --ticks N             number of 50 ms ticks to play (default 100; 200 when recording)\n"
    "  --seconds S           or the length in seconds, 20 ticks a second\n"
    "  --seed S              seed of the random source, 0 to 2^64-1 (default: from the\n"
    "                        clock, printed on stderr)\n"
    "  --draws FILE          replay recorded draws instead: whitespace-separated integers,\n"
    "                        each draw below n taking the next one modulo n; - reads stdin\n"
    "  --record FILE.gif     also draw what the desktop would show, 20 frames a second,\n"
    "                        into an animated GIF\n"
    "  --scale F             the recording's size against the court's, 0 < F <= 1\n"
    "                        (default 0.25 for courts wider than 1280, else 0.5)\n"
    "  -h, --help            show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Row 0 is the state right after start-up, row k the state after tick k.\n"
    "Exit status: 0 done, 1 write error, 2 bad arguments, 3 the draws ran out.\n";

namespace {

// A whole number in T: the value, or why not.
template <typename T>
struct Number {
  std::optional<T> value;
  // True only for a well-formed number above T's maximum. Malformed text and numbers below the
  // minimum leave it false, so they get the caller's own message.
  bool tooLarge = false;
};

// The whole text must be the number: from_chars skips no spaces and takes no plus sign, and
// leftover characters, as in "12x", give an empty result. For unsigned types a minus sign is
// refused as well.
template <typename T>
Number<T> parseNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ptr != end) return {};
  // On overflow from_chars still moves ptr past all the digits, so the test above lets such
  // numbers through to here. For int32, 3000000000 counts as too large, but -3000000000 does not.
  if (ec == std::errc::result_out_of_range) return {std::nullopt, text[0] != '-'};
  if (ec != std::errc()) return {};
  return {value};
}

// "too large: at most MAX" for a number beyond its range, else `otherwise`.
template <typename T>
std::string whyNot(const Number<T>& n, const std::string& otherwise) {
  return n.tooLarge ? "too large: at most " + std::to_string(std::numeric_limits<T>::max())
                    : otherwise;
}

// A plain decimal number such as 10 or 0.25; NaN when it is anything else.
double parseDecimal(std::string_view text) {
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // strtod alone would also take signs, leading spaces, exponents, hex, "inf" and "nan", so the
  // characters are limited first. The end check then refuses "1.2.3" and a lone ".".
  const bool plain = !s.empty() && s.find_first_not_of("0123456789.") == std::string::npos;
  return plain && end == s.c_str() + s.size() ? v : std::nan("");
}

// About 32 years of rally; far beyond any run, and exact in a double.
constexpr double kMaxSeconds = 1e9;

// The values index kNames and the seen array, so both lists must keep the same order. kOptions
// stays last, as it is their size.
enum Option { Court, Ticks, Seed, Draws, Record, Seconds, Scale, kOptions };
constexpr std::string_view kNames[kOptions] = {"--court",  "--ticks",   "--seed", "--draws",
                                               "--record", "--seconds", "--scale"};

// Sets `option` from `value`; returns an error line, empty on success.
std::string apply(Option option, std::string_view value, Options& options) {
  std::string quoted(1, '\'');
  (quoted += value) += '\'';
  switch (option) {
    case Court: {
      // The split is at the first 'x'. In "10x20x30" the height text is "20x30", which parseNumber
      // refuses. Without an 'x' the height stays empty and the value fails below.
      const auto x = value.find('x');
      const auto width = parseNumber<std::int32_t>(value.substr(0, x));
      const auto height = x == std::string_view::npos
                              ? Number<std::int32_t>{}
                              : parseNumber<std::int32_t>(value.substr(x + 1));
      if (!width.value || !height.value || *width.value <= 0 || *height.value <= 0) {
        // Without an 'x' the form itself is wrong, so even a huge number gets the message about
        // WIDTHxHEIGHT.
        const bool tooLarge = x != std::string_view::npos && (width.tooLarge || height.tooLarge);
        return "invalid --court " + quoted + ": " +
               (tooLarge ? "too large: each size at most 2147483647"
                         : "expected WIDTHxHEIGHT with positive integer sizes");
      }
      options.width = *width.value;
      options.height = *height.value;
      return {};
    }
    case Ticks: {
      const auto ticks = parseNumber<std::uint64_t>(value);
      if (!ticks.value) {
        return "invalid --ticks " + quoted + ": " +
               whyNot(ticks, "expected a non-negative integer");
      }
      options.ticks = ticks.value;
      return {};
    }
    case Seed: {
      const auto seed = parseNumber<std::uint64_t>(value);
      if (!seed.value) {
        return "invalid --seed " + quoted + ": " +
               whyNot(seed, "expected an integer from 0 to 18446744073709551615");
      }
      options.seed = seed.value;
      return {};
    }
    case Draws:
      // The path is kept as text, "-" included; nothing is opened during parsing.
      options.drawsPath = std::string(value);
      return {};
    case Record:
      // An empty value comes from "--record=" or from an empty argument.
      if (value.empty()) return "--record needs a file name";
      options.recordPath = std::string(value);
      return {};
    case Seconds: {
      const double seconds = parseDecimal(value);
      // Written as a negation so that parseDecimal's NaN, for which each comparison is false, is
      // refused too.
      if (!(seconds > 0)) return "invalid --seconds " + quoted + ": expected a positive number";
      if (seconds > kMaxSeconds) {
        return "invalid --seconds " + quoted + ": too large: at most " +
               std::to_string(static_cast<long long>(kMaxSeconds));
      }
      // Halves round up here: 0.025 gives 0.5 and so 1 tick, while 0.024 gives 0.48 and so 0,
      // refused below. The upper limit checked above keeps the product at 2e10 or less, well
      // within llround's range.
      options.ticks = static_cast<std::uint64_t>(std::llround(seconds * 20));
      if (*options.ticks == 0) {
        return "invalid --seconds " + quoted + ": shorter than half a tick (at least 0.025)";
      }
      return {};
    }
    case Scale:
      options.scale = parseDecimal(value);
      if (!(*options.scale > 0 && *options.scale <= 1)) {
        return "invalid --scale " + quoted + ": expected a number above 0 and at most 1";
      }
      return {};
    case kOptions:
      break;
  }
  // Reached only for a value that names no option; parseOptions passes indexes below kOptions.
  return "internal error: unknown option";
}

}  // namespace

ParseResult parseOptions(std::span<const std::string_view> args) {
  ParseResult result;
  Options& options = result.options;
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  // Needed besides the optionals in Options, because --ticks and --seconds both fill
  // options.ticks.
  bool seen[kOptions] = {};
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      result.action = arg == "--version" ? Action::Version : Action::Help;
      return result;
    }
    std::string_view value;
    bool inlineValue = false;
    // Only the first '=' splits, so "--record=a=b.gif" keeps "a=b.gif" as its value.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    int which = -1;
    for (int k = 0; k < kOptions; ++k) {
      if (arg == kNames[k]) which = k;
    }
    // Quotes args[i], as arg may have lost its "=value" part by now.
    if (which < 0) return fail("unknown argument '" + std::string(args[i]) + "'");
    if (!inlineValue) {
      if (i + 1 == args.size()) return fail("option " + std::string(arg) + " needs a value");
      // Takes the next argument unseen, even if it looks like an option, and moves i past it.
      value = args[++i];
    }
    if (seen[which]) return fail("option " + std::string(arg) + " given twice");
    seen[which] = true;
    if (std::string error = apply(static_cast<Option>(which), value, options); !error.empty()) {
      return fail(std::move(error));
    }
  }
  // These checks wait for the end of the loop so that order does not matter: --scale may come
  // before --record.
  if (options.seed && options.drawsPath) return fail("--seed and --draws exclude each other");
  if (seen[Ticks] && seen[Seconds]) return fail("--ticks and --seconds exclude each other");
  if (options.scale && !options.recordPath) return fail("--scale needs --record");
  return result;
}

double recordingScale(const Options& options) {
  return options.scale.value_or(options.width > 1280 ? 0.25 : 0.5);
}

}  // namespace zopzap_rally
