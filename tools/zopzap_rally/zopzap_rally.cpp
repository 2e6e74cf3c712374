// zopzap-rally: plays the rally headless and prints it as CSV, one row per
// tick. Start-up is the desktop program's own (serve on 1024 x 768, then the
// court takes the given size), so a seed and a court reproduce its rally.
//
// Exit status: 0 done, 1 output could not be written, 2 bad arguments,
// 3 the recorded draws ran out.
#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rally/rally.h"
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

// --record: the show drawn tick by tick, written as a GIF at the end.
struct Recording {
  explicit Recording(const cli::Options& options) : dancer(show::loadDancer()) {
    const double scale = options.scale.value_or(options.width > 1280 ? 0.25 : 0.5);
    if (dancer.ok()) {
      renderer.emplace(rally::Court{options.width, options.height}, dancer.animation, scale);
      const QRect all = renderer->scaled({0, 0, options.width, options.height});
      gif.emplace(all.width(), all.height(), 5);  // 20 frames a second
    }
  }
  void frame(std::uint64_t tick, const rally::Rally& r) { gif->add(renderer->render(tick, r)); }
  // Returns an error line, empty on success.
  std::string write(const std::string& path) const {
    const gif::EncodeResult encoded = gif->finish();
    if (!encoded.ok()) return "cannot encode the recording: " + encoded.error;
    QFile file(QString::fromStdString(path));
    const auto size = static_cast<qint64>(encoded.bytes.size());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(encoded.bytes.data()), size) != size ||
        !file.flush()) {
      return "cannot write the recording to " + path + ": " + file.errorString().toStdString();
    }
    return {};
  }

  gif::GifResult dancer;
  std::optional<recorder::ShowRenderer> renderer;
  std::optional<recorder::GifRecording> gif;
};

int run(const cli::Options& options) {
  std::optional<rally::SeededRandom> seeded;
  std::optional<rally::ReplayRandom> replay;
  rally::RandomSource* random = nullptr;
  if (options.drawsPath) {
    cli::DrawsResult draws = cli::readDraws(*options.drawsPath);
    if (!draws.ok()) {
      std::fprintf(stderr, "zopzap-rally: %s (see --help)\n", draws.error.c_str());
      return 2;
    }
    random = &replay.emplace(std::move(draws.draws));
  } else {
    const std::uint64_t seed = options.seed.value_or(seedFromClock());
    if (!options.seed) std::fprintf(stderr, "zopzap-rally: seed %llu\n", (unsigned long long)seed);
    random = &seeded.emplace(seed);
  }

  std::optional<Recording> recording;
  if (options.recordPath) {
    recording.emplace(options);
    if (!recording->dancer.ok()) {
      std::fprintf(stderr, "zopzap-rally: %s\n", recording->dancer.error.c_str());
      return 1;
    }
  }
  const std::uint64_t ticks = options.ticks.value_or(options.recordPath ? 200 : 100);

  cli::RowWriter out(stdout);
  out.header();
  rally::Rally r;
  bool ok = rally::ServeAndFitCourt(r, *random, options.width, options.height);
  if (ok) {
    out.row(0, r);
    if (recording) recording->frame(0, r);
  }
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
    std::fprintf(stderr, "zopzap-rally: the draws ran out: draw %zu is missing\n",
                 replay->drawsTaken() + 1);
    return 3;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const cli::ParseResult parsed = cli::parseOptions(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "zopzap-rally: %s (see --help)\n", parsed.error.c_str());
    return 2;
  }
  switch (parsed.action) {
    case cli::Action::Help:
      std::fputs(cli::kUsage, stdout);
      return 0;
    case cli::Action::Version:
      std::printf("zopzap-rally %s\n", ZOPZAP_VERSION);
      return 0;
    case cli::Action::Run:
      break;
  }
  return run(parsed.options);
}
