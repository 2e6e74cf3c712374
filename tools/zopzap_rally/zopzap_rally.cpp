// zopzap-rally: plays the rally headless and prints it as CSV, one row per
// tick. Start-up is the desktop program's own (serve on 1024 x 768, then the
// court takes the given size), so a seed and a court reproduce its rally.
//
// Exit status: 0 done, 1 output could not be written, 2 bad arguments,
// 3 the recorded draws ran out.
#include <QSize>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rally/rally.h"
#include "recorder/atomic_file.h"
#include "recorder/gif_recording.h"
#include "recorder/show_renderer.h"
#include "show/assets.h"
#include "zopzap_rally/csv_rows.h"
#include "zopzap_rally/draws.h"
#include "zopzap_rally/options.h"

namespace {

std::uint64_t seedFromClock() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                    std::chrono::nanoseconds(1));
}

// --record: the show drawn tick by tick, each frame written as it is made.
struct Recording {
  Recording(const zopzap_rally::Options& options, const gif::GifAnimation& dancer, double scale,
            QSize size)
      : gif(*options.recordPath, size.width(), size.height(), 5),  // 20 frames a second
        renderer(rally::Court{options.width, options.height}, dancer, scale) {}
  void frame(std::uint64_t tick, const rally::Rally& r) { gif.add(renderer.render(tick, r)); }

  recorder::GifRecording gif;  // first: it refuses what cannot be made before any drawing
  recorder::ShowRenderer renderer;
};

void say(const std::string& message) {
  std::fprintf(stderr, "zopzap-rally: %s\n", message.c_str());
}

int run(const zopzap_rally::Options& options) {
  // Everything that can be refused is refused before the first tick.
  std::optional<rally::SeededRandom> seeded;
  std::optional<zopzap_rally::DrawReader> draws;
  const std::uint64_t seed = options.seed.value_or(seedFromClock());
  rally::RandomSource* random = nullptr;
  if (options.drawsPath) {
    random = &draws.emplace(*options.drawsPath);
    if (!draws->error().empty()) {
      say(draws->error() + " (see --help)");
      return 2;
    }
  } else {
    random = &seeded.emplace(seed);
  }

  gif::GifResult dancer;
  std::optional<Recording> recording;
  if (options.recordPath) {
    // A folder or a device named by mistake is refused before anything is
    // played; a rename would destroy it.
    if (const gif::Error error = recorder::notReplaceable(*options.recordPath, "the recording");
        !error.ok()) {
      say(error.message());
      return 2;
    }
    const double scale = zopzap_rally::recordingScale(options);
    const QSize size = recorder::ShowRenderer::pictureSize({options.width, options.height}, scale);
    if (const gif::Error error = recorder::recordingSizeError(size.width(), size.height());
        !error.ok()) {
      say(error.message() + "; choose a smaller --scale (see --help)");
      return 2;
    }
    dancer = show::loadDancer();
    if (!dancer.ok()) {
      say(dancer.error);
      return 1;
    }
    recording.emplace(options, dancer.animation, scale, size);
    if (!recording->gif.error().ok()) {
      say(recording->gif.error().message());
      return 1;
    }
  }
  const std::uint64_t ticks = options.ticks.value_or(options.recordPath ? 200 : 100);
  // A seed from the clock is said, so that the run can be repeated.
  if (seeded && !options.seed) say("seed " + std::to_string(seed));

  zopzap_rally::RowWriter out(stdout);
  out.header();
  rally::Rally r;
  bool ok = rally::ServeAndFitCourt(r, *random, options.width, options.height);
  for (std::uint64_t tick = 0; ok; ++tick) {
    out.row(tick, r);
    if (recording) {
      recording->frame(tick, r);
      if (!recording->gif.error().ok()) break;  // a full disk: no use playing on
    }
    if (tick == ticks) break;
    ok = rally::GameStep(r, *random);
  }
  if (!out.flush()) {
    say("cannot write the output: " + std::string(std::strerror(errno)));
    return 1;
  }
  // What was played is recorded, also when the draws ran out.
  if (recording) {
    if (const gif::Error error = recording->gif.finish(); !error.ok()) {
      say(error.message());
      return 1;
    }
  }
  if (!ok && !draws->error().empty()) {
    say(draws->error() + " (see --help)");
    return 2;
  }
  if (!ok) {
    say("the draws ran out: draw " + std::to_string(draws->drawsTaken() + 1) + " is missing");
    return 3;
  }
  return 0;
}

// Prints `text` on standard output; false, with the reason said, if it
// could not be written (a closed or full output).
bool print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return true;
  say("cannot write to standard output: " + std::string(std::strerror(errno)));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const zopzap_rally::ParseResult parsed = zopzap_rally::parseOptions(args);
    if (!parsed.ok()) {
      say(parsed.error + " (see --help)");
      return 2;
    }
    switch (parsed.action) {
      case zopzap_rally::Action::Help:
        return print(zopzap_rally::kUsage) ? 0 : 1;
      case zopzap_rally::Action::Version:
        return print(std::string("zopzap-rally ") + ZOPZAP_VERSION + "\n") ? 0 : 1;
      case zopzap_rally::Action::Run:
        break;
    }
    return run(parsed.options);
  } catch (const std::bad_alloc&) {
    say("out of memory");
  } catch (const std::exception& e) {
    say(std::string("unexpected failure: ") + e.what());
  }
  return 1;
}
