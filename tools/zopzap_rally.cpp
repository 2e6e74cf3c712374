// zopzap-rally: plays the rally headless and prints it as CSV, one row per
// tick. Start-up is the desktop program's own (serve on 1024 x 768, then the
// court takes the given size), so a seed and a court reproduce its rally.
//
// Exit status: 0 done, 1 output could not be written, 2 bad arguments,
// 3 the recorded draws ran out.
#include <algorithm>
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

#include <QFile>
#include <cmath>

#include "pictures/assets.h"
#include "rally/rally.h"
#include "tools/show_recorder.h"

namespace {

constexpr const char* kUsage =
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
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Row 0 is the state right after start-up, row k the state after tick k.\n"
    "Exit status: 0 done, 1 write error, 2 bad arguments, 3 the draws ran out.\n";

// The names stand in the order in which RowWriter::row puts the values, so a new column has to go
// into both at the same place.
constexpr const char* kHeader =
    "tick,puck_left,puck_top,green_left,green_top,red_left,red_top,steps_per_tick,"
    "puck_goes_left,puck_vertical,green_vertical,green_goes_left,red_vertical,red_goes_left\n";

// What the command line asked for. The optional fields stay empty when not given, because their
// defaults depend on other options or on the clock and are chosen later, in run() and Recording.
struct Options {
  std::int32_t width = 1024;
  std::int32_t height = 768;
  // Set by --ticks directly or by --seconds after conversion.
  std::optional<std::uint64_t> ticks;
  std::optional<std::uint64_t> seed;
  std::optional<std::string> drawsPath;
  std::optional<std::string> recordPath;
  std::optional<double> scale;
};

// Carries a message for the user up to main(), which adds the program's name and the hint at
// --help.
struct UsageError {
  std::string message;
};

// Accepts the text only if all of it is one number that fits T. std::from_chars skips no blanks
// and takes no plus sign, so "", " 5", "+5" and "12x" all give nullopt, as does "-1" for an
// unsigned T.
template <typename T>
std::optional<T> parseNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// A plain decimal number such as 10 or 0.25; NaN when it is anything else.
double parseDecimal(std::string_view text) {
  const std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // Restricts strtod to digits and points, which shuts out signs, exponents, hexadecimal, "inf"
  // and "nan". "1.2.3" passes this test, but strtod stops at the second point and the comparison
  // with the end refuses it.
  const bool plain = !s.empty() && s.find_first_not_of("0123456789.") == std::string::npos;
  return plain && end == s.c_str() + s.size() ? v : std::nan("");
}

// Splits at the first x. In "1x2x3" the height's text is then "2x3", which fails to parse. Both
// sizes are checked before either is stored.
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

// Takes "--name value" and "--name=value" alike, in any order. --help and --version end the
// program as soon as they are reached, so a bad argument standing before them is reported instead.
// Rules that concern two options are checked after the loop, when everything given is known.
Options parseArguments(int argc, char** argv) {
  Options options;
  enum Option { Court, Ticks, Seed, Draws, Record, Seconds, Scale, kOptions };
  // In the order of the enumerators: the position found here serves both as the switch's case and
  // as the index into seen.
  static constexpr std::string_view kNames[kOptions] = {
      "--court", "--ticks", "--seed", "--draws", "--record", "--seconds", "--scale"};
  bool seen[kOptions] = {};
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
    // Only the first equals sign splits, so --record=a=b.gif names the file a=b.gif.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    int which = -1;
    for (int k = 0; k < kOptions; ++k) {
      if (arg == kNames[k]) which = k;
    }
    if (which < 0) throw UsageError{"unknown argument '" + std::string(argv[i]) + "'"};
    if (!inlineValue) {
      if (i + 1 == argc) throw UsageError{"option " + std::string(arg) + " needs a value"};
      // The next argument is the value whatever it looks like: in "--seed --ticks", the text
      // "--ticks" is taken as the seed and refused as no number.
      value = argv[++i];
    }
    if (seen[which]) throw UsageError{"option " + std::string(arg) + " given twice"};
    seen[which] = true;
    switch (which) {
      case Court:
        parseCourt(value, options);
        break;
      case Ticks: {
        const auto ticks = parseNumber<std::uint64_t>(value);
        if (!ticks) {
          throw UsageError{"invalid --ticks '" + std::string(value) +
                           "': expected a non-negative integer"};
        }
        options.ticks = *ticks;
        break;
      }
      case Seed:
        options.seed = parseNumber<std::uint64_t>(value);
        if (!options.seed) {
          throw UsageError{"invalid --seed '" + std::string(value) +
                           "': expected an integer from 0 to 18446744073709551615"};
        }
        break;
      case Draws:
        options.drawsPath = std::string(value);
        break;
      case Record:
        if (value.empty()) throw UsageError{"--record needs a file name"};
        options.recordPath = std::string(value);
        break;
      case Seconds: {
        const double seconds = parseDecimal(value);
        // Written as a negation so that the NaN parseDecimal returns for bad text is refused too.
        // The upper limit keeps the product below at 2e10, well inside what llround can return.
        if (!(seconds > 0) || seconds > 1e9) {
          throw UsageError{"invalid --seconds '" + std::string(value) +
                           "': expected a positive number"};
        }
        // Rounds to the nearest tick: 0.12 s is 2.4 and gives 2 ticks, while 0.02 s is 0.4 and
        // gives none, which leaves row 0 alone.
        options.ticks = static_cast<std::uint64_t>(std::llround(seconds * 20));
        break;
      }
      case Scale:
        options.scale = parseDecimal(value);
        if (!(*options.scale > 0 && *options.scale <= 1)) {
          throw UsageError{"invalid --scale '" + std::string(value) +
                           "': expected a number above 0 and at most 1"};
        }
        break;
    }
  }
  if (options.seed && options.drawsPath) {
    throw UsageError{"--seed and --draws exclude each other"};
  }
  // Both options write options.ticks, so only seen can tell that both were given.
  if (seen[Ticks] && seen[Seconds]) throw UsageError{"--ticks and --seconds exclude each other"};
  if (options.scale && !options.recordPath) throw UsageError{"--scale needs --record"};
  return options;
}

// Reads and checks the whole source before play begins, so a bad item ends the run before any CSV
// is printed. An empty source is accepted and yields no draws.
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
      // Items count from 1 in messages, hence the number already stored plus one.
      throw UsageError{"draws in " + name + ": item " + std::to_string(draws.size() + 1) + " ('" +
                       word + "') is not an integer from 0 to 18446744073709551615"};
    }
    draws.push_back(*value);
  }
  return draws;
}

std::uint64_t seedFromClock() {
  // Dividing one duration by another gives a plain count, here the nanoseconds since the clock's
  // epoch.
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                    std::chrono::nanoseconds(1));
}

// CSV rows collected in a large buffer: a day of rally is about 100 MB of
// text, and a write per row would cost more than the rally itself.
class RowWriter {
 public:
  // row() flushes once kFlushAt bytes are reached, so a row starts below that mark and has
  // kLongestRow bytes of room beyond it. This is why the writes through end_ need no bounds check
  // of their own.
  RowWriter() : buffer_(kFlushAt + kLongestRow), end_(buffer_.data()) {}
  // Nobody sees the result here; a caller who needs it calls flush() first, as run() does.
  ~RowWriter() { flush(); }

  void header() { end_ = std::copy_n(kHeader, std::strlen(kHeader), end_); }

  void row(std::uint64_t tick, const rally::Rally& r) {
    put(tick);
    // An initializer list needs a single type, so flags and directions are converted to
    // std::int32_t and print as numbers.
    for (const std::int32_t v :
         {r.Puck.Left, r.Puck.Top, r.SpGreen.Left, r.SpGreen.Top, r.SpRed.Left, r.SpRed.Top,
          r.StepsPerTick, std::int32_t{r.PuckGoesLeft}, static_cast<std::int32_t>(r.PuckVertical),
          static_cast<std::int32_t>(r.GreenVertical), std::int32_t{r.GreenGoesLeft},
          static_cast<std::int32_t>(r.RedVertical), std::int32_t{r.RedGoesLeft}}) {
      *end_++ = ',';
      put(v);
    }
    *end_++ = '\n';
    if (static_cast<std::size_t>(end_ - buffer_.data()) >= kFlushAt) flush();
  }

  // Writes out what is buffered; false once any write has failed.
  bool flush() {
    // The buffer is emptied even when the write failed, which keeps room for later rows. The
    // failure stays in ok_, so one check at the end of the run covers earlier flushes as well.
    const auto size = static_cast<std::size_t>(end_ - buffer_.data());
    if (size > 0 && std::fwrite(buffer_.data(), 1, size, stdout) != size) ok_ = false;
    end_ = buffer_.data();
    // Pushes the bytes out of stdio's own buffer, so that a full disk, for example, shows up here
    // and not at exit.
    if (std::fflush(stdout) != 0) ok_ = false;
    return ok_;
  }

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;
  // 14 numbers of at most 20 digits and a sign, with their separators; the
  // header is shorter.
  static constexpr std::size_t kLongestRow = 14 * 22 + 1;

  template <typename T>
  void put(T value) {
    // to_chars adds no terminating null, so the next separator goes right at the new end_.
    end_ = std::to_chars(end_, end_ + 21, value).ptr;
  }

  std::vector<char> buffer_;
  char* end_;
  bool ok_ = true;
};

// --record: the show drawn tick by tick, written as a GIF at the end.
struct Recording {
  // Builds renderer and gif only if the figure could be loaded. The caller has to check
  // dancer.ok() before frame() or write(), which use both without asking.
  explicit Recording(const Options& options) : dancer(pictures::loadDancer()) {
    // A court 1280 wide is recorded at 640 pixels, one 1920 wide at 480.
    const double scale = options.scale.value_or(options.width > 1280 ? 0.25 : 0.5);
    if (dancer.ok()) {
      renderer.emplace(rally::Court{options.width, options.height}, dancer.animation, scale);
      // The renderer itself gives the picture's size, so the GIF's dimensions follow the same
      // rounding as the frames added to it.
      const QRect all = renderer->scaled({0, 0, options.width, options.height});
      gif.emplace(all.width(), all.height(), 5);  // 20 frames a second
    }
  }
  void frame(std::uint64_t tick, const rally::Rally& r) { gif->add(renderer->render(tick, r)); }
  // Returns an empty string on success, else the message to print. The GIF is encoded before the
  // file is opened, so a failure to encode leaves an existing file untouched.
  std::string write(const std::string& path) const {
    QByteArray bytes;
    try {
      bytes = gif->finish();
    } catch (const std::exception& e) {
      return std::string("cannot encode the recording: ") + e.what();
    }
    QFile file(QString::fromStdString(path));
    // QFile buffers its writes, so an error may surface only in flush().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
      return "cannot write the recording to " + path + ": " + file.errorString().toStdString();
    }
    return {};
  }

  // Declared before renderer and thus destroyed after it, because the renderer requires the
  // animation to outlive it.
  pictures::GifResult dancer;
  std::optional<recorder::ShowRenderer> renderer;
  std::optional<recorder::GifRecording> gif;
};

// Plays the rally and returns the exit status. Rows are written while playing, the GIF after the
// last row has been flushed. The check for missing draws comes last, so a write error, status 1,
// takes precedence over status 3.
int run(const Options& options) {
  std::optional<rally::SeededRandom> seeded;
  std::optional<rally::ReplayRandom> replay;
  // Points into whichever of the two optionals above gets filled; they hold the source for the
  // whole run.
  rally::RandomSource* random = nullptr;
  if (options.drawsPath) {
    random = &replay.emplace(readDraws(*options.drawsPath));
  } else {
    const std::uint64_t seed = options.seed.value_or(seedFromClock());
    // Tells the user the seed with which this run can be repeated; stderr keeps it out of the CSV.
    if (!options.seed) std::fprintf(stderr, "zopzap-rally: seed %llu\n", (unsigned long long)seed);
    random = &seeded.emplace(seed);
  }

  std::optional<Recording> recording;
  if (options.recordPath) {
    recording.emplace(options);
    // Checked before the first row, so a figure that fails to load leaves stdout empty.
    if (!recording->dancer.ok()) {
      std::fprintf(stderr, "zopzap-rally: %s\n", recording->dancer.error.c_str());
      return 1;
    }
  }
  const std::uint64_t ticks = options.ticks.value_or(options.recordPath ? 200 : 100);

  RowWriter out;
  out.header();
  rally::Rally r;
  // When this fails, the header is the only line printed.
  bool ok = rally::ServeAndFitCourt(r, *random, options.width, options.height);
  if (ok) {
    out.row(0, r);
    if (recording) recording->frame(0, r);
  }
  // Starts at 1 because row 0 is already out: 100 ticks make 101 rows. A step that fails gets
  // neither a row nor a frame, so the output ends with the last complete tick.
  for (std::uint64_t tick = 1; ok && tick <= ticks; ++tick) {
    ok = rally::GameStep(r, *random);
    if (ok) {
      out.row(tick, r);
      if (recording) recording->frame(tick, r);
    }
  }
  if (!out.flush()) {
    std::fprintf(stderr, "zopzap-rally: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  // What was played is recorded, also when the draws ran out.
  if (recording) {
    if (const std::string error = recording->write(*options.recordPath); !error.empty()) {
      std::fprintf(stderr, "zopzap-rally: %s\n", error.c_str());
      return 1;
    }
  }
  if (!ok) {
    // Draws count from 1: after 12 taken, draw 13 is the missing one.
    std::fprintf(stderr, "zopzap-rally: the draws ran out: draw %zu is missing\n",
                 replay->drawsTaken() + 1);
    return 3;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Bad arguments and unreadable or malformed draws both arrive here as UsageError and end with
  // status 2.
  try {
    return run(parseArguments(argc, argv));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "zopzap-rally: %s (see --help)\n", e.message.c_str());
    return 2;
  }
}
