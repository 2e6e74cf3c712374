// GameStep's cost on a 1920 x 1080 court with the seeded generator, reported
// per tick and per iteration (ticks run 10 to 49 iterations).
#include <benchmark/benchmark.h>

#include "rally/rally.h"

namespace {

void BM_GameStep(benchmark::State& state) {
  rally::Rally r;
  rally::SeededRandom random(1);
  if (!rally::ServeAndFitCourt(r, random, 1920, 1080)) state.SkipWithError("serve failed");
  std::int64_t iterations = 0;
  for (auto _ : state) {
    iterations += r.StepsPerTick;
    benchmark::DoNotOptimize(rally::GameStep(r, random));
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_iteration"] = benchmark::Counter(
      static_cast<double>(iterations), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["iterations_per_tick"] =
      static_cast<double>(iterations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameStep);

}  // namespace

BENCHMARK_MAIN();
